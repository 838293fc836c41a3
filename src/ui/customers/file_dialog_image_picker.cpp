/*
 * Keeps at most one pending callback and settles it in answer(), whichever dialog replies.
 * capture() stores the callback and, when a desktop dialog is set, asks it for a path; choose()
 * turns a file into a decoded image and cancel() passes null.
 */
#include "ui/customers/file_dialog_image_picker.h"

#include <QFile>
#include <QPointer>

#include <string_view>
#include <utility>

#include "platform/qt/qt_image_codec.h"

namespace dz::ui {

void FileDialogImagePicker::setDesktopDialog(std::shared_ptr<platform::ImageFileDialog> dialog) {
  if (dialog == desktop_) return;
  desktop_ = std::move(dialog);
  emit desktopDialogChanged();
}

void FileDialogImagePicker::capture(platform::ImagePicked onCapture) {
  if (pending_) answer(nullptr);
  pending_ = std::move(onCapture);
  emit openChanged();
  if (!desktop_ || !pending_) return;
  // The reply carries this number: if request 2 starts while 1 is open, the late path for 1 no
  // longer matches and cannot answer 2.
  const std::uint64_t request = ++request_;
  QPointer<FileDialogImagePicker> self(this);
  desktop_->askImagePath([self, request](std::optional<std::string> path) {
    if (!self || self->request_ != request) return;
    if (path) return self->choose(QUrl::fromLocalFile(QString::fromStdString(*path)));
    self->cancel();
  });
}

void FileDialogImagePicker::pickFromLibrary(platform::ImagePicked onPick) {
  capture(std::move(onPick));
}

void FileDialogImagePicker::choose(const QUrl& file) {
  std::shared_ptr<const platform::Image> image;
  QFile input(file.isLocalFile() ? file.toLocalFile() : file.toString());
  if (input.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = input.readAll();
    image = platform::QtImageCodec().decode(
        std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
        kMaxPixelSize);
  }
  answer(std::move(image));
}

void FileDialogImagePicker::cancel() { answer(nullptr); }

void FileDialogImagePicker::answer(std::shared_ptr<const platform::Image> image) {
  if (!pending_) return;
  // pending_ is emptied before the callback runs, so a callback that starts a new capture keeps
  // its request.
  auto callback = std::exchange(pending_, {});
  emit openChanged();
  callback(std::move(image));
}

}  // namespace dz::ui
