#pragma once
// ReceiptLogoModel: the receipt logo section of the general settings page. In synced mode it
// shows the platform's logo read-only; in local mode the rep attaches, replaces or removes the
// logo. A picked file is turned at once into its receipt form (at most 360 pixels wide, every
// pixel black or white below/from grey 150) and stored as PNG in the app state's `logoData`;
// a file that is not a usable image toasts "تعذّر تحميل الصورة" and keeps the current logo.
//
// An import that ends after the page switched to synced mode is dropped: the platform owns the
// logo bytes then, and a late local pick must not overwrite them. While an import runs a second
// pick does nothing.
//
// GUI thread only.
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/image_file_picker.h"
#include "ui/bridge/app_context.h"
#include "ui/settings/dialog_image_file_picker.h"

namespace dz::ui {

// The PNG bytes of the receipt form of the image file `bytes`; nullopt when they are not a
// usable image or the encoding fails.
std::optional<std::string> receiptLogoPng(const std::string& bytes);

class ReceiptLogoModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT
  // Synced mode: the platform manages the logo.
  Q_PROPERTY(bool synced READ synced NOTIFY modeChanged)
  // The stored logo bytes decode as an image: the thumbnail is shown.
  Q_PROPERTY(bool hasLogo READ hasLogo NOTIFY logoChanged)
  // The stored logo as a data URL for the thumbnail; "" when there is none that decodes.
  Q_PROPERTY(QString logoSource READ logoSource NOTIFY logoChanged)
  // A picked file is being imported.
  Q_PROPERTY(bool importing READ importing NOTIFY importingChanged)
  // The file dialog the page opens for picks while the app's own picker is in use.
  Q_PROPERTY(DialogImageFilePicker* dialog READ dialog CONSTANT)

 public:
  explicit ReceiptLogoModel(QObject* parent = nullptr);
  ~ReceiptLogoModel() override;

  bool synced() const { return synced_; }
  bool hasLogo() const { return !logoSource_.isEmpty(); }
  QString logoSource() const { return logoSource_; }
  bool importing() const { return importing_; }
  DialogImageFilePicker* dialog() const { return dialog_.get(); }

  // Replaces the file dialog (tests give a fake).
  void setPicker(std::shared_ptr<platform::ImageFilePicker> picker);

  // The upload area and the replace button: pick a file and import it (local mode).
  Q_INVOKABLE void pick();
  // The remove button: clears the logo at once (local mode).
  Q_INVOKABLE void remove();

 signals:
  void modeChanged();
  void logoChanged();
  void importingChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void refreshLogo();
  void finishImport(const platform::PickedImageFile& file);
  void setImporting(bool importing);

  state::AppState* app_ = nullptr;
  std::shared_ptr<DialogImageFilePicker> dialog_;
  std::shared_ptr<platform::ImageFilePicker> picker_;
  bool synced_ = false;
  bool importing_ = false;
  QString logoSource_;
};

}  // namespace dz::ui
