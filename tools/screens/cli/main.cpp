// dz-screens: renders a component or screen offscreen to a PNG so that it can be looked at.
//
//   dz-screens NAME|FILE.qml [--size WxH] [--ltr] [--out FILE.png]
//   dz-screens --list
//
// Exits 1 when the screen cannot be rendered or Qt reported a warning while rendering it.
#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>

#include "tools/screens/screen_renderer.h"

int main(int argc, char* argv[]) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  dz::screens::useSoftwareRendering();
  QGuiApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Renders a screen offscreen to a PNG."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("screen"),
                               QStringLiteral("A built-in screen name or a .qml file."));
  const QCommandLineOption list(QStringLiteral("list"), QStringLiteral("List built-in screens."));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, WxH."),
                                QStringLiteral("WxH"), QStringLiteral("420x760"));
  const QCommandLineOption ltr(QStringLiteral("ltr"), QStringLiteral("Lay out left to right."));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                               QStringLiteral("file"), QStringLiteral("screen.png"));
  parser.addOptions({list, size, ltr, out});
  parser.process(app);

  if (parser.isSet(list)) {
    for (const QString& name : dz::screens::screenNames()) std::printf("%s\n", qPrintable(name));
    return 0;
  }
  if (parser.positionalArguments().size() != 1) parser.showHelp(2);

  const QString screen = parser.positionalArguments().first();
  const auto source = dz::screens::screenSource(screen);
  if (!source) {
    std::fprintf(stderr, "Unknown screen %s (see --list)\n", qPrintable(screen));
    return 2;
  }
  const QStringList dimensions = parser.value(size).split(QLatin1Char('x'));
  const int width = dimensions.size() == 2 ? dimensions[0].toInt() : 0;
  const int height = dimensions.size() == 2 ? dimensions[1].toInt() : 0;
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "Bad size %s, expected WxH\n", qPrintable(parser.value(size)));
    return 2;
  }

  const dz::screens::RenderResult result = dz::screens::renderScreen(
      {*source, QSize(width, height), parser.isSet(ltr) ? Qt::LeftToRight : Qt::RightToLeft});
  if (result.image.isNull()) return 1;
  if (!result.image.save(parser.value(out), "PNG")) {
    std::fprintf(stderr, "Could not write %s\n", qPrintable(parser.value(out)));
    return 1;
  }
  std::printf("%s\n", qPrintable(parser.value(out)));
  return result.warnings.isEmpty() ? 0 : 1;
}
