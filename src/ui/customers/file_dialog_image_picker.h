#pragma once
// FileDialogImagePicker: the picture picker of a device without a camera layer. A request opens
// a file dialog that the screen hosts (it shows one while `open` is true); the chosen file is
// read and decoded, and the request's callback gets the picture, or null when the rep cancelled
// or the file is not a readable picture. A new request first answers an unanswered one with
// null. Destroying the picker answers nothing: its callbacks hold their screens weakly.
//
// GUI thread only.
#include <QObject>
#include <QUrl>

#include "platform/image_picker.h"

namespace dz::ui {

class FileDialogImagePicker : public QObject, public platform::ImagePicker {
  Q_OBJECT
  // A request waits for the rep's choice: the screen shows its file dialog.
  Q_PROPERTY(bool open READ isOpen NOTIFY openChanged)

 public:
  // Pictures are decoded with their longer side at most this many pixels.
  static constexpr int kMaxPixelSize = 8192;

  using QObject::QObject;

  void capture(platform::ImagePicked onCapture) override;
  void pickFromLibrary(platform::ImagePicked onPick) override;
  bool isOpen() const { return static_cast<bool>(pending_); }

  // The dialog's answers: the file chosen, or none.
  Q_INVOKABLE void choose(const QUrl& file);
  Q_INVOKABLE void cancel();

 signals:
  void openChanged();

 private:
  void answer(std::shared_ptr<const platform::Image> image);
  platform::ImagePicked pending_;
};

}  // namespace dz::ui
