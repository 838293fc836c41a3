#pragma once
// FileDialogImagePicker: the picture picker of a device without a camera layer. A request opens
// the desktop's picture dialog when it was given one (setDesktopDialog), else a file dialog that
// the screen hosts (it shows one while `open` is true and `desktopDialog` false); the chosen file is
// read and decoded, and the request's callback gets the picture, or null when the rep cancelled
// or the file is not a readable picture. A new request first answers an unanswered one with
// null. Destroying the picker answers nothing: its callbacks hold their screens weakly.
//
// GUI thread only.
#include <QObject>
#include <QUrl>

#include <cstdint>
#include <memory>

#include "platform/image_file_dialog.h"
#include "platform/image_picker.h"

namespace dz::ui {

class FileDialogImagePicker : public QObject, public platform::ImagePicker {
  Q_OBJECT
  // A request waits for the rep's choice: the screen shows its file dialog.
  Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)
  // The desktop's dialog asks: the screen hosts none.
  Q_PROPERTY(bool desktopDialog READ hasDesktopDialog NOTIFY desktopDialogChanged)

 public:
  // Pictures are decoded with their longer side at most this many pixels.
  static constexpr int kMaxPixelSize = 8192;

  using QObject::QObject;

  void capture(platform::ImagePicked onCapture) override;
  void pickFromLibrary(platform::ImagePicked onPick) override;
  bool isOpen() const { return static_cast<bool>(pending_); }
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
  void answer(std::shared_ptr<const platform::Image> image);
  platform::ImagePicked pending_;
  std::shared_ptr<platform::ImageFileDialog> desktop_;
  std::uint64_t request_ = 0;  // counts requests: a stale answer of the desktop's is dropped
};

}  // namespace dz::ui
