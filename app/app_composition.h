#pragma once
// AppComposition: the one place where the running app's services are made, once, and wired
// together: the Qt main executor, the preference file, the application-support directory, the
// platform endpoints and HTTP session, reachability, the Secret Service keychain, the Qt WebEngine
// login session, the Qt image codec, the device's name, the commerce store on
// "dazoru-commerce.sqlite", the AppState (started at once) and the PrinterManager over the
// Bluetooth LE radio (or the simulated printer). Each service keeps its own module; this only
// connects them.
//
// The camera, picture picker and document camera of the options are handed to the context as
// given.
//
// Made on the GUI thread after the QApplication; destroyed there before it. Not thread-safe.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/signals2/connection.hpp>

#include "model/endpoints.h"
#include "platform/app_paths.h"
#include "platform/document_camera.h"
#include "platform/image_picker.h"
#include "platform/keychain.h"
#include "platform/preferences.h"
#include "platform/qt/qt_main_executor.h"
#include "ui/bridge/app_context.h"

namespace dz::app {

struct AppCompositionOptions {
  // The preference store; the user's configuration file when null.
  std::shared_ptr<platform::Preferences> preferences;
  // Where the database and the app's files go; the XDG directories by default.
  platform::AppPaths paths;
  // The secret store; the desktop's Secret Service when null.
  std::shared_ptr<platform::Keychain> keychain;
  // When set, printing goes to a simulated printer whose jobs are written as PNG files into
  // this directory, instead of to the Bluetooth radio.
  std::optional<std::filesystem::path> simulatedPrinterOutput;
  // The platform API and sync service to talk to instead of the ones this build was configured
  // with: tests and tools point it at a loopback development server.
  std::optional<model::BackendConfiguration> backend;
  // The camera the barcode scanner and the picture takers (a product's, a cheque's) read (a
  // platform::qtcam::CameraBackend); the device's cameras when null. Tests feed images through
  // one.
  std::shared_ptr<QObject> camera;
  // The photo library the screens ask where the camera cannot be used; when null the screens
  // open their own file dialog.
  std::shared_ptr<platform::ImagePicker> imagePicker;
  // Scans documents for the admin pages' file inputs; none when null (main() gives the
  // picture-file one).
  std::shared_ptr<platform::DocumentCamera> documentCamera;
};

// What the app's environment variables ask for: DZ_SIMULATED_PRINTER=1 prints to the simulated
// printer, into DZ_SIMULATED_PRINTER_DIR (default "<temporary>/printed").
AppCompositionOptions optionsFromEnvironment();

// Whether the secret store answers at all. Nothing is stored without it: sign-in needs it.
// Returns the reason when it does not.
std::optional<std::string> probeKeychain(platform::Keychain& keychain);

class AppComposition {
 public:
  explicit AppComposition(AppCompositionOptions options);
  ~AppComposition();
  AppComposition(const AppComposition&) = delete;
  AppComposition& operator=(const AppComposition&) = delete;

  // The context the root view reads (the app state and the printer).
  ui::AppContext* context() const { return context_.get(); }
  platform::Preferences& preferences() const { return *preferences_; }
  platform::Keychain& keychain() const { return *keychain_; }
  platform::QtMainContext& mainContext() { return main_; }

 private:
  platform::QtMainContext main_;
  // The endpoints of options.backend, when given; the app state points at them, so they outlive it.
  std::unique_ptr<model::PlatformEndpoints> endpoints_;
  std::shared_ptr<platform::Preferences> preferences_;
  std::shared_ptr<platform::Keychain> keychain_;
  std::unique_ptr<ui::AppContext> context_;
  bool reportedRadio_ = false;
  boost::signals2::scoped_connection printerStateLog_;
};

}  // namespace dz::app
