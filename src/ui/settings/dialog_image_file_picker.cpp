/*
 * Turns the asynchronous exchange with a file dialog into one callback per request: pickImageFile
 * stores the completion and asks for the dialog, and both answers end in finish, which settles
 * whatever request is pending.
 */
#include "ui/settings/dialog_image_file_picker.h"

#include <QFile>

#include <utility>

namespace dz::ui {

using platform::PickedImageFile;

PickedImageFile readPickedImageFile(const QUrl& url, qint64 maxBytes) {
  PickedImageFile unreadable{PickedImageFile::Outcome::unreadable, {}};
  if (!url.isLocalFile()) return unreadable;
  QFile file(url.toLocalFile());
  if (!file.open(QIODevice::ReadOnly)) return unreadable;
  const qint64 size = file.size();
  if (size <= 0 || size > maxBytes) return unreadable;
  const QByteArray bytes = file.read(size);
  if (bytes.size() != size) return unreadable;
  return {PickedImageFile::Outcome::picked, bytes.toStdString()};
}

void DialogImageFilePicker::pickImageFile(Completion done) {
  if (pending_) finish({PickedImageFile::Outcome::cancelled, {}});
  pending_ = std::move(done);
  emit openRequested();
}

void DialogImageFilePicker::chosen(const QUrl& url) { finish(readPickedImageFile(url)); }

void DialogImageFilePicker::cancelled() { finish({PickedImageFile::Outcome::cancelled, {}}); }

void DialogImageFilePicker::finish(PickedImageFile result) {
  if (!pending_) return;
  // Emptied before the call: a completion that starts another pick finds nothing pending, and its
  // new request survives.
  auto done = std::exchange(pending_, nullptr);
  done(std::move(result));
}

}  // namespace dz::ui
