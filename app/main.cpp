// Application entry point: creates the Qt application, loads the bundled fonts, sets the
// right-to-left layout and shows the root window.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>

#include <cstdio>
#include <cstdlib>

#include "ui/kit/kit_resources.h"

namespace {

// Without a display there is nothing to show on; run on the offscreen platform so that the
// application still starts (and says so) instead of failing.
void chooseOffscreenWithoutDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::fprintf(stderr, "No display found: running on the offscreen platform.\n");
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  chooseOffscreenWithoutDisplay();
  QGuiApplication app(argc, argv);
  QGuiApplication::setApplicationName(QStringLiteral("dazoru-commerce"));
  QGuiApplication::setLayoutDirection(Qt::RightToLeft);

  // The same default font as the screen renderer's, so that what it shows is what runs.
  dz::ui::installAppFont();

  QQmlApplicationEngine engine;
  dz::ui::prepareKitEngine(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("appName"),
                                           QStringLiteral("Dazoru Commerce"));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(EXIT_FAILURE); }, Qt::QueuedConnection);
  engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
  return QGuiApplication::exec();
}
