// Application entry point: the Qt application, the composition of the app's services, and the
// window with the root view. Nothing here but wiring; every service lives in its own module.
#include <QApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>

#include <sqlite3.h>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_composition.h"
#include "app/desktop_dialogs.h"
#include "platform/log.h"
#include "platform/qt/bundled_fonts.h"
#include "platform/qt/weblogin/qt_web_login_session.h"
#include "platform/secret/secret_service_keychain.h"
#include "services/auth/auth_service.h"
#include "state/app_state.h"
#include "state/idle_memory_release.h"
#include "platform/qt/desktop_url_opener.h"
#include "platform/qt/widgets/file_document_camera.h"
#include "ui/admin/admin_resources.h"
#include "ui/kit/kit_resources.h"
#include "ui/kit/qt_translations.h"
#include "ui/shell/shell_resources.h"

namespace {

// Without a display there is nothing to show on; run on the offscreen platform so that the
// application still starts instead of failing. It then runs with no window and never ends by
// itself, so it says so and how to stop it.
void chooseOffscreenWithoutDisplay() {
  if (std::getenv("QT_QPA_PLATFORM") != nullptr) return;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  if ((x11 == nullptr || *x11 == '\0') && (wayland == nullptr || *wayland == '\0')) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::fprintf(stderr,
                 "No display found: running on the offscreen platform.\n"
                 "The app keeps running with no window to show; stop it with Ctrl+C "
                 "(or kill %d). To see it, run it on a display (for example under xvfb-run).\n",
                 static_cast<int>(getpid()));
  }
}

// The CPU time of the calling thread, or of the whole process, in milliseconds.
double cpuMs(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// A "Vm…:" line of /proc/self/status in MiB (current and peak resident memory); 0 when absent.
double statusMiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(field) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024;
  }
  return 0;
}

// After the first frame: once the store has loaded and the whole process has been quiet for
// four seconds (the watches' first results read, grouped and shown, and the memory their rebuilds
// freed given back after three seconds of quiet), prints the GUI thread's CPU time from the first
// frame up to then, the resident memory and what SQLite holds, and quits.
void reportWhenSettled(const dz::state::AppState& state) {
  struct Sample {
    double gui;
    double process;
  };
  const double firstFrameGui = cpuMs(CLOCK_THREAD_CPUTIME_ID);
  auto window = std::make_shared<std::deque<Sample>>();
  auto* timer = new QTimer(QCoreApplication::instance());
  QObject::connect(timer, &QTimer::timeout, [&state, firstFrameGui, window] {
    window->push_back({cpuMs(CLOCK_THREAD_CPUTIME_ID), cpuMs(CLOCK_PROCESS_CPUTIME_ID)});
    constexpr std::size_t kQuietTicks = 40;  // of 100 ms each
    if (window->size() <= kQuietTicks) return;
    window->pop_front();
    const bool quiet = window->back().process - window->front().process < 50;
    if (!state.isStoreReady.get() || !quiet) return;
    std::printf("settled: GUI CPU after first frame %.0f ms, RSS %.0f MB (peak %.0f MB), "
                "SQLite heap %.1f MB\n",
                window->front().gui - firstFrameGui, statusMiB("VmRSS"), statusMiB("VmHWM"),
                static_cast<double>(sqlite3_memory_used()) / (1024 * 1024));
    std::fflush(stdout);
    QCoreApplication::quit();
  });
  timer->start(100);
}

// DZ_EXIT_AFTER_FIRST_FRAME=1 (the start-up benchmark): print how long the process took to
// its window's first frame, then quit. =settled: print the same line, then what
// reportWhenSettled prints, then quit.
void exitAfterFirstFrameWhenAsked(QQmlApplicationEngine& engine, const dz::state::AppState& state) {
  const char* asked = std::getenv("DZ_EXIT_AFTER_FIRST_FRAME");
  if (asked == nullptr || engine.rootObjects().isEmpty()) return;
  const std::string mode = asked;
  if (mode != "1" && mode != "settled") return;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  if (window == nullptr) return;
  auto reported = std::make_shared<bool>(false);
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [mode, reported, &state] {
        if (*reported) return;
        *reported = true;
        std::printf("first frame\n");
        std::fflush(stdout);
        if (mode == "settled") {
          reportWhenSettled(state);
        } else {
          QCoreApplication::quit();
        }
      },
      Qt::QueuedConnection);
}

}  // namespace

int main(int argc, char* argv[]) {
  // Before any thread starts: what the start-up's reads free can then go back to the system.
  dz::state::configureAllocatorForRelease();
  chooseOffscreenWithoutDisplay();
  if (dz::platform::qt::turnOffWebSandboxForRoot()) {
    std::fprintf(stderr, "Running as root: web pages run without Chromium's sandbox.\n");
  }
  // The sign-in page (Qt WebEngine) needs its callback scheme and shared GL contexts before
  // the application object exists.
  dz::platform::qt::registerWebLoginCallbackScheme(
      std::string(dz::services::auth::kCallbackScheme));
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  dz::ui::initializeAdminWebEngine();
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("dazoru-commerce"));
  QApplication::setApplicationDisplayName(QStringLiteral("Dazoru Commerce"));
  QApplication::setLayoutDirection(Qt::RightToLeft);
  // Qt's own dialogs (saving a file, picking a picture) in Arabic like the rest of the app.
  const std::unique_ptr<QTranslator> qtTexts = dz::ui::loadQtTranslations();
  if (qtTexts) QCoreApplication::installTranslator(qtTexts.get());

  // The same default font as the screen renderer's, so that what it shows is what runs.
  dz::ui::installAppFont();

  QQmlApplicationEngine engine;
  dz::ui::prepareShellEngine(engine);
  engine.rootContext()->setContextProperty(QStringLiteral("appName"),
                                           QStringLiteral("Dazoru Commerce"));
  QObject::connect(
      &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
      [] { QCoreApplication::exit(EXIT_FAILURE); }, Qt::QueuedConnection);

  dz::app::AppCompositionOptions options = dz::app::optionsFromEnvironment();
  std::unique_ptr<dz::app::AppComposition> composition;
  auto keychain = std::make_shared<dz::platform::SecretServiceKeychain>();
  if (const auto problem = dz::app::probeKeychain(*keychain)) {
    dz::platform::Log("dazoru.platform.commerce", "App")
        .error("no secret store answers: " + *problem);
    engine.rootContext()->setContextProperty(QStringLiteral("keychainError"),
                                             QString::fromStdString(*problem));
    engine.load(QUrl(QStringLiteral("qrc:/qml/KeychainUnavailable.qml")));
    return QApplication::exec();
  }
  options.keychain = keychain;
  composition = std::make_unique<dz::app::AppComposition>(std::move(options));
  // The admin web pages: other sites in the desktop's browser, scans from picture files.
  composition->context()->setUrlOpener(std::make_shared<dz::platform::DesktopUrlOpener>());
  composition->context()->setDocumentCamera(
      std::make_shared<dz::platform::qt::FileDocumentCamera>());
  // Copies of exported receipts and pictures from files: the desktop's dialogs.
  dz::app::giveDesktopDialogs(*composition->context());
  engine.rootContext()->setContextProperty(QStringLiteral("appContext"), composition->context());
  engine.load(QUrl(QStringLiteral("qrc:/qml/Main.qml")));
  exitAfterFirstFrameWhenAsked(engine, composition->context()->app());
  const int status = QApplication::exec();
  // The window goes before the services it shows.
  engine.clearComponentCache();
  const auto roots = engine.rootObjects();
  for (QObject* root : roots) delete root;
  composition.reset();
  return status;
}
