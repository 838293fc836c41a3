/*
 * Holds at most one waiting request, either for a file path or for a decoded picture, and settles
 * it through answer, where a choice, a cancellation and a newer request all end. The alternative
 * held in pending_ decides what the callback receives, and an empty one means closed.
 */
#include "ui/catalog/photo_file_picker.h"

#include <QFile>
#include <QPointer>

#include <string_view>
#include <utility>

#include "platform/qt/qt_image_codec.h"

namespace dz::ui {

void FileDialogPhotoPicker::setDesktopDialog(std::shared_ptr<platform::ImageFileDialog> dialog) {
  if (dialog == desktop_) return;
  desktop_ = std::move(dialog);
  emit desktopDialogChanged();
}

void FileDialogPhotoPicker::pickImageFile(PhotoFileChosen onChosen) {
  answer(std::nullopt);
  pending_ = std::move(onChosen);
  emit openChanged();
  askDesktop();
}

void FileDialogPhotoPicker::capture(platform::ImagePicked onCapture) {
  answer(std::nullopt);
  pending_ = std::move(onCapture);
  emit openChanged();
  askDesktop();
}

void FileDialogPhotoPicker::askDesktop() {
  if (!desktop_ || !isOpen()) return;
  const std::uint64_t request = ++request_;
  QPointer<FileDialogPhotoPicker> self(this);
  desktop_->askImagePath([self, request](std::optional<std::string> path) {
    // The dialog may answer after the picker is gone or after a later request. If request 1
    // answers when request_ is already 2, it is dropped and cannot settle the newer one.
    if (!self || self->request_ != request) return;
    if (path) return self->choose(QUrl::fromLocalFile(QString::fromStdString(*path)));
    self->cancel();
  });
}

void FileDialogPhotoPicker::pickFromLibrary(platform::ImagePicked onPick) {
  capture(std::move(onPick));
}

void FileDialogPhotoPicker::choose(const QUrl& file) {
  // A URL that is not a local file is passed on as its full text, scheme included.
  const QString local = file.isLocalFile() ? file.toLocalFile() : file.toString();
  answer(std::filesystem::path(local.toStdString()));
}

void FileDialogPhotoPicker::cancel() { answer(std::nullopt); }

void FileDialogPhotoPicker::answer(std::optional<std::filesystem::path> file) {
  // pending_ is emptied before anything is called, so listeners and the callback see the picker
  // closed, and a second answer finds nothing to settle.
  auto pending = std::exchange(pending_, std::monostate{});
  if (std::holds_alternative<std::monostate>(pending)) return;
  emit openChanged();
  if (auto* onChosen = std::get_if<PhotoFileChosen>(&pending)) {
    (*onChosen)(std::move(file));
    return;
  }
  std::shared_ptr<const platform::Image> image;
  if (file) {
    QFile input(QString::fromStdString(file->string()));
    if (input.open(QIODevice::ReadOnly)) {
      const QByteArray bytes = input.readAll();
      image = platform::QtImageCodec().decode(
          std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())),
          kMaxPixelSize);
    }
  }
  std::get<platform::ImagePicked>(pending)(std::move(image));
}

}  // namespace dz::ui
