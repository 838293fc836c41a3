#pragma once
// AppContext: the long-lived objects every screen reads, handed down the QML tree as one value
// (the root view gets it from the app and gives it to each screen it shows). It holds the app
// state and the printer for the life of the window, and the platform's picture picker, link
// opener, document camera and barcode camera where the app (or a test) gave them.
//
// It also ties the design kit to the app state's tenant: the kit's amounts (Money) read the
// process-wide tenant settings, which the app state keeps equal to its tenant, and every change
// of the tenant (a synced settings row, a region preset, a wipe) redraws them. The app, the
// screen tests and dz-screens all make their context here, so all of them are wired alike.
//
// ViewModel: the base of every screen's view-model. QML creates the view-model and sets its
// `context`; the view-model then attaches to the app state once (a second context is refused
// with a warning). Tests construct a view-model and call setContext with an AppContext over a
// harness's state.
//
// GUI thread only.
#include <QObject>
#include <QPointer>

#include <memory>

#include <boost/signals2/connection.hpp>

#include "ui/bridge/published_bridge.h"

namespace dz::state {
class AppState;
}
namespace dz::printing {
class PrinterManager;
}
namespace dz::platform {
class ImagePicker;
class UrlOpener;
class DocumentCamera;
class SaveFileDialog;
class ImageFileDialog;
}

namespace dz::ui {

class AppContext : public QObject {
  Q_OBJECT
  // The camera backend the barcode screens and the picture takers read (a
  // platform::qtcam::CameraBackend); null when none was given, and the screens then read the
  // device's cameras.
  Q_PROPERTY(QObject* camera READ camera NOTIFY cameraChanged)

 public:
  AppContext(std::shared_ptr<state::AppState> app,
             std::shared_ptr<printing::PrinterManager> printer, QObject* parent = nullptr);
  ~AppContext() override;

  state::AppState& app() const { return *app_; }
  const std::shared_ptr<state::AppState>& appPtr() const { return app_; }
  // Nothing when the window has no printer (screens then show their no-printer state).
  printing::PrinterManager* printer() const { return printer_.get(); }
  const std::shared_ptr<printing::PrinterManager>& printerPtr() const { return printer_; }

  // The camera or photo library; null when none was given (screens then ask with their own
  // file dialog).
  const std::shared_ptr<platform::ImagePicker>& imagePicker() const { return imagePicker_; }
  void setImagePicker(std::shared_ptr<platform::ImagePicker> picker);
  // Opens telephone and messaging links; null when none was given (screens then use the
  // desktop's).
  const std::shared_ptr<platform::UrlOpener>& urlOpener() const { return urlOpener_; }
  void setUrlOpener(std::shared_ptr<platform::UrlOpener> opener);
  // Where the admin pages' file inputs get scanned documents; nothing when there is none.
  platform::DocumentCamera* documentCamera() const { return documentCamera_.get(); }
  void setDocumentCamera(std::shared_ptr<platform::DocumentCamera> camera) {
    documentCamera_ = std::move(camera);
  }
  // Asks where a file is saved (the desktop's save dialog); null when none was given.
  const std::shared_ptr<platform::SaveFileDialog>& saveFileDialog() const { return saveFileDialog_; }
  void setSaveFileDialog(std::shared_ptr<platform::SaveFileDialog> dialog) {
    saveFileDialog_ = std::move(dialog);
  }
  // Asks for a picture file (the desktop's open dialog); null when none was given, and the
  // screens then ask with their own file dialog.
  const std::shared_ptr<platform::ImageFileDialog>& imageFileDialog() const {
    return imageFileDialog_;
  }
  void setImageFileDialog(std::shared_ptr<platform::ImageFileDialog> dialog) {
    imageFileDialog_ = std::move(dialog);
  }
  QObject* camera() const { return camera_.get(); }
  // Set before the screens that read it are made; a later change reaches them as cameraChanged.
  void setCamera(std::shared_ptr<QObject> camera);

 signals:
  void cameraChanged();

 private:
  std::shared_ptr<state::AppState> app_;
  std::shared_ptr<printing::PrinterManager> printer_;
  std::shared_ptr<platform::ImagePicker> imagePicker_;
  std::shared_ptr<platform::UrlOpener> urlOpener_;
  std::shared_ptr<platform::DocumentCamera> documentCamera_;
  std::shared_ptr<platform::SaveFileDialog> saveFileDialog_;
  std::shared_ptr<platform::ImageFileDialog> imageFileDialog_;
  std::shared_ptr<QObject> camera_;
  boost::signals2::scoped_connection tenantFollower_;
};

class ViewModel : public QObject {
  Q_OBJECT
  // The AppContext this view-model reads; set once, by QML or by a test.
  Q_PROPERTY(QObject* context READ context WRITE setContext NOTIFY contextChanged)

 public:
  explicit ViewModel(QObject* parent = nullptr) : QObject(parent) {}

  QObject* context() const { return context_; }
  void setContext(QObject* context);
  AppContext* appContext() const { return context_.data(); }
  bool attached() const { return !context_.isNull(); }

 signals:
  void contextChanged();

 protected:
  // Reads the app state and binds its published values; called once, when the context is set.
  virtual void attach(AppContext& context) = 0;

  // The bridge of this view-model's published values; its connections end with the view-model.
  PublishedBridge bridge_{this};

 private:
  // Cleared when the context goes first (a view-model whose deletion is still pending when its
  // window and context are torn down): it then reads the app state no more.
  QPointer<AppContext> context_;
};

}  // namespace dz::ui
