#pragma once
// PhotoFilePicker: asks the rep for one image file (the editor's "from files" source). Each
// request ends by calling its callback exactly once, on the GUI thread, with the file chosen or
// with nothing when the rep cancelled. The caller reads the file and reports what it cannot
// read.
//
// FileDialogPhotoPicker: the picker behind the desktop's picture dialog when it was given one
// (setDesktopDialog), else behind a file dialog that the screen hosts (it shows one while `open`
// is true and `desktopDialog` false). It also serves as the picture picker where the app gave
// none (the product photo's library, the cheque photo on a device without a camera): that request
// decodes the chosen file and answers null when the rep cancelled or the file is not a readable
// picture. A new request first answers a waiting one as cancelled. GUI thread only.
#include <QObject>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <variant>

#include "platform/image_file_dialog.h"
#include "platform/image_picker.h"

namespace dz::ui {

using PhotoFileChosen = std::function<void(std::optional<std::filesystem::path>)>;

class PhotoFilePicker {
 public:
  virtual ~PhotoFilePicker() = default;
  virtual void pickImageFile(PhotoFileChosen onChosen) = 0;
};

class FileDialogPhotoPicker : public QObject, public PhotoFilePicker, public platform::ImagePicker {
  Q_OBJECT
  // A request waits for the rep's choice: the screen shows its file dialog.
  Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
  // The desktop's dialog asks: the screen hosts none.
  Q_PROPERTY(bool desktopDialog READ hasDesktopDialog NOTIFY desktopDialogChanged)

 public:
  // Library pictures are decoded with their longer side at most this many pixels.
  static constexpr int kMaxPixelSize = 8192;

  using QObject::QObject;

  void pickImageFile(PhotoFileChosen onChosen) override;
  void capture(platform::ImagePicked onCapture) override;
  void pickFromLibrary(platform::ImagePicked onPick) override;
  bool isOpen() const { return !std::holds_alternative<std::monostate>(pending_); }
  bool hasDesktopDialog() const { return static_cast<bool>(desktop_); }
  // Later requests ask in `dialog` (null: the screen's own file dialog).
  void setDesktopDialog(std::shared_ptr<platform::ImageFileDialog> dialog);

  // The dialog's answers: the file chosen, or none.
  Q_INVOKABLE void choose(const QUrl& file);
  Q_INVOKABLE void cancel();

 signals:
  void openChanged();
  void desktopDialogChanged();

 private:
  void answer(std::optional<std::filesystem::path> file);
  // Opens the desktop's dialog for the waiting request, when there is one.
  void askDesktop();
  std::variant<std::monostate, PhotoFileChosen, platform::ImagePicked> pending_;
  std::shared_ptr<platform::ImageFileDialog> desktop_;
  std::uint64_t request_ = 0;  // counts requests: a stale answer of the desktop's is dropped
};

}  // namespace dz::ui
