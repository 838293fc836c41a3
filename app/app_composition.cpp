#include "app/app_composition.h"

#include <QCoreApplication>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <memory>

#include <boost/asio/co_spawn.hpp>

#include "engine/http/http_session.h"
#include "model/endpoints.h"
#include "model/key_migration.h"
#include "platform/device_name.h"
#include "platform/log.h"
#include "platform/qt/qt_ble_central.h"
#include "platform/qt/qt_image_codec.h"
#include "platform/qt/qt_network_path_source.h"
#include "platform/qt/weblogin/qt_web_login_session.h"
#include "platform/secret/secret_service_keychain.h"
#include "printing/printer_manager.h"
#include "printing/testing/simulated_printer_radio.h"
#include "state/app_state.h"
#include "store/commerce_store.h"

namespace dz::app {

namespace {

const platform::Log& appLog() {
  static const platform::Log log("dazoru.platform.commerce", "App");
  return log;
}

}  // namespace

AppCompositionOptions optionsFromEnvironment() {
  AppCompositionOptions options;
  const char* simulated = std::getenv("DZ_SIMULATED_PRINTER");
  if (simulated != nullptr && std::string(simulated) == "1") {
    const char* directory = std::getenv("DZ_SIMULATED_PRINTER_DIR");
    options.simulatedPrinterOutput = directory != nullptr && *directory != '\0'
                                         ? std::filesystem::path(directory)
                                         : options.paths.temporary() / "printed";
  }
  return options;
}

std::optional<std::string> probeKeychain(platform::Keychain& keychain) {
  try {
    keychain.accounts("dazoru.commerce.probe");
    return std::nullopt;
  } catch (const std::exception& error) {
    return std::string(error.what());
  }
}

AppComposition::AppComposition(AppCompositionOptions options)
    : preferences_(options.preferences
                       ? options.preferences
                       : std::make_shared<platform::FilePreferences>(
                             platform::FilePreferences::defaultFile())),
      keychain_(options.keychain ? options.keychain
                                 : std::make_shared<platform::SecretServiceKeychain>()) {
  // Older builds kept their preferences under other keys: move them first, before anything
  // reads a preference.
  model::migrateLegacyDefaultsKeys(*preferences_);

  const boost::asio::any_io_executor main = main_.get_executor();
  if (options.backend) endpoints_ = std::make_unique<model::PlatformEndpoints>(*options.backend);

  // The app state over the commerce store, started at once.
  state::AppRuntime runtime{
      .mainExecutor = main,
      .now = [] {
        return std::chrono::time_point_cast<std::chrono::milliseconds>(
            std::chrono::system_clock::now());
      },
      .sleeper = std::make_shared<state::SystemSleeper>(),
      .preferences = preferences_,
      .applicationSupport = options.paths.applicationSupport(),
      .endpoints = endpoints_ ? endpoints_.get() : &model::PlatformEndpoints::shared(),
      .http = engine::http::HttpSession::shared(),
      .reachability = std::make_unique<platform::QtNetworkPathSource>(),
      .keychain = keychain_,
      .webLogin = platform::qt::qtWebLoginSessionFactory(),
      .imageCodec = std::make_shared<platform::QtImageCodec>(),
      .deviceName = platform::deviceName(),
  };
  auto store = std::make_shared<store::CommerceStore>(main, options.paths);
  auto app = state::AppState::create(std::move(runtime), std::move(store), /*autoStart=*/true);

  // The printer over the Bluetooth radio, or over the simulated printer when asked for.
  printing::PrinterManager::CentralFactory central;
  if (options.simulatedPrinterOutput) {
    const std::filesystem::path output = *options.simulatedPrinterOutput;
    appLog().notice("printing to the simulated printer; jobs are written to " + output.string());
    central = [output](boost::asio::any_io_executor executor) {
      // What receipts cut off by an app that was killed while writing them left behind.
      for (const auto& leftover : printing::testing::removeCutOffReceipts(output)) {
        appLog().notice("removed a cut-off receipt's leftover " + leftover.string());
      }
      return std::make_shared<printing::testing::SimulatedPrinterRadio>(
          executor, [output](const printing::EscPosDecodeResult& job) {
            // A receipt that could not be written was not printed: the printer says so, and
            // the rep is told the print failed.
            const auto file = printing::testing::writeJobImage(job, output);
            if (!file) {
              appLog().error("the simulated printer could not write a receipt into " +
                             output.string() + ": the print failed");
              return false;
            }
            appLog().notice("printed " + file->string());
            return true;
          });
    };
  } else {
    central = [](boost::asio::any_io_executor executor) {
      return std::make_shared<platform::QtBleCentral>(executor);
    };
  }
  auto printer = std::make_shared<printing::PrinterManager>(main, central, *preferences_);
  // Say once why printing cannot work when the radio is missing or off.
  printerStateLog_ = printer->state().observe([this](printing::PrinterState state) {
    using printing::PrinterState;
    if (reportedRadio_ || (state != PrinterState::unsupported &&
                           state != PrinterState::poweredOff && state != PrinterState::unauthorized)) {
      return;
    }
    reportedRadio_ = true;
    appLog().notice(std::string("no usable Bluetooth LE adapter (") + printing::toString(state) +
                    "): printing is unavailable; DZ_SIMULATED_PRINTER=1 prints to the simulated "
                    "printer instead");
  });
  context_ = std::make_unique<ui::AppContext>(std::move(app), std::move(printer));
  if (options.camera) context_->setCamera(std::move(options.camera));
  if (options.imagePicker) context_->setImagePicker(std::move(options.imagePicker));
  if (options.documentCamera) context_->setDocumentCamera(std::move(options.documentCamera));
}

AppComposition::~AppComposition() {
  // Every task of the app state runs on the main context, which goes with this object: end them
  // first (a start-up still loading finishes, so its reads do not meet a closed database), then
  // stop the sync client and close the database, running the event loop until that is done
  // (bounded, so a hung close cannot hold the exit for long). The loop sleeps until an event
  // comes: the tasks' own work runs on other threads, and the GUI thread has nothing to do
  // meanwhile but hand their results on.
  if (context_) {
    auto closed = std::make_shared<bool>(false);
    boost::asio::co_spawn(
        main_.get_executor(),
        [app = context_->appPtr()]() -> boost::asio::awaitable<void> {
          co_await app->endTasks();
          co_await app->store->disconnect();
          co_await app->store->db()->close();
        },
        [closed](std::exception_ptr) { *closed = true; });
    // Its timeout also wakes the wait below.
    QTimer deadline;
    deadline.setSingleShot(true);
    deadline.start(std::chrono::seconds(5));
    while (!*closed && deadline.isActive()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    // Let the ended tasks unwind on the loop before their executor goes.
    for (int turn = 0; turn < 20; ++turn) QCoreApplication::processEvents();
  }
  context_.reset();
}

}  // namespace dz::app
