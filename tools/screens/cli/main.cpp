// dz-screens: renders a screen of the app offscreen to a PNG so that it can be looked at.
//
//   dz-screens NAME|FILE.qml [--fixture NAME] [--size WxH] [--ltr] [--audit] [--out FILE.png]
//   dz-screens --list
//
// A named screen over the app state is drawn over a fixture: a real app state on a temporary
// database in a named situation ("empty", "seeded" ...; its default unless --fixture says).
// --ltr lays it out left to right, with a left-to-right tenant; --audit prints what the layout
// audit finds in it (ui/testing/screen_audit.h), but for what the screen shows by design.
// Exits 1 when the screen cannot be rendered, Qt reported a warning while rendering it or the
// audit found something.
#include <QCommandLineParser>
#include <QGuiApplication>

#include <cstdio>
#include <cstdlib>
#include <algorithm>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "ui/testing/screen_fixture.h"

namespace {

using dz::ui::testing::ScreenFixture;

}  // namespace

int main(int argc, char* argv[]) {
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  dz::screens::useSoftwareRendering();
  QGuiApplication app(argc, argv);

  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Renders a screen offscreen to a PNG."));
  parser.addHelpOption();
  parser.addPositionalArgument(QStringLiteral("screen"),
                               QStringLiteral("A built-in screen name or a .qml file."));
  const QCommandLineOption list(QStringLiteral("list"),
                                QStringLiteral("List the screens and the fixtures."));
  const QCommandLineOption fixtureOption(QStringLiteral("fixture"),
                                         QStringLiteral("The app state to draw the screen over."),
                                         QStringLiteral("name"));
  const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Window size, WxH."),
                                QStringLiteral("WxH"), QStringLiteral("1024x768"));
  const QCommandLineOption ltr(QStringLiteral("ltr"), QStringLiteral("Lay out left to right."));
  const QCommandLineOption audit(QStringLiteral("audit"),
                                 QStringLiteral("Report layout faults the audit finds."));
  const QCommandLineOption out(QStringLiteral("out"), QStringLiteral("PNG file to write."),
                               QStringLiteral("file"), QStringLiteral("screen.png"));
  parser.addOptions({list, fixtureOption, size, ltr, audit, out});
  parser.process(app);

  if (parser.isSet(list)) {
    for (const auto& entry : dz::screens::screenCatalog()) {
      std::printf("%s\n", qPrintable(entry.name));
    }
    std::printf("fixtures:");
    for (const auto& name : ScreenFixture::names()) std::printf(" %s", name.c_str());
    std::printf("\n");
    return 0;
  }
  if (parser.positionalArguments().size() != 1) parser.showHelp(2);

  const QStringList dimensions = parser.value(size).split(QLatin1Char('x'));
  const int width = dimensions.size() == 2 ? dimensions[0].toInt() : 0;
  const int height = dimensions.size() == 2 ? dimensions[1].toInt() : 0;
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "Bad size %s, expected WxH\n", qPrintable(parser.value(size)));
    return 2;
  }

  const QString screen = parser.positionalArguments().first();
  const Qt::LayoutDirection direction = parser.isSet(ltr) ? Qt::LeftToRight : Qt::RightToLeft;
  dz::screens::RenderResult result;
  QString where;
  if (const std::optional<dz::screens::ScreenEntry> entry = dz::screens::findScreen(screen)) {
    const QString fixtureName =
        parser.isSet(fixtureOption) ? parser.value(fixtureOption) : entry->defaultFixture;
    const auto known = ScreenFixture::names();
    if (!fixtureName.isEmpty() &&
        std::find(known.begin(), known.end(), fixtureName.toStdString()) == known.end()) {
      std::fprintf(stderr, "Unknown fixture %s (see --list)\n", qPrintable(fixtureName));
      return 2;
    }
    const bool audited = parser.isSet(audit);
    where = dz::screens::auditWhere(entry->name, fixtureName, QSize(width, height), direction);
    result = dz::screens::renderEntry(*entry, fixtureName, QSize(width, height), direction,
                                      [audited](dz::screens::RenderRequest& request) {
                                        request.audit = audited;
                                      });
  } else {
    const auto source = dz::screens::screenSource(screen);
    if (!source) {
      std::fprintf(stderr, "Unknown screen %s (see --list)\n", qPrintable(screen));
      return 2;
    }
    dz::screens::RenderRequest request;
    request.source = *source;
    request.size = QSize(width, height);
    request.direction = direction;
    request.audit = parser.isSet(audit);
    result = dz::screens::renderScreen(request);
  }
  for (const QString& warning : result.warnings) {
    std::fprintf(stderr, "warning: %s\n", qPrintable(warning));
  }
  // What a named screen shows by design is not reported (the audit test's list).
  QStringList findings;
  for (const QString& finding : result.findings) {
    if (!where.isEmpty() && dz::screens::isKnownFinding(where + QLatin1String(": ") + finding)) {
      continue;
    }
    findings.append(finding);
    std::fprintf(stderr, "audit: %s\n", qPrintable(finding));
  }
  if (result.image.isNull()) return 1;
  if (!result.image.save(parser.value(out), "PNG")) {
    std::fprintf(stderr, "Could not write %s\n", qPrintable(parser.value(out)));
    return 1;
  }
  std::printf("%s\n", qPrintable(parser.value(out)));
  return result.warnings.isEmpty() && findings.isEmpty() ? 0 : 1;
}
