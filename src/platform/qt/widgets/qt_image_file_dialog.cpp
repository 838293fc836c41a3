/*
 * Asks for one picture path in a dialog that does not block, and answers through the completion
 * kept in pending_. That member is emptied before its completion is called, so a request is
 * answered at most once. An accepted choice also sets the folder for the next request.
 */
#include "platform/qt/widgets/qt_image_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

#include "platform/qt/widgets/file_dialog_fit.h"

namespace dz::platform::qt {

QtImageFileDialog::QtImageFileDialog() = default;

// pending_ is destroyed before dialog_, so a finished signal from the dying dialog would reach a
// handler using a dead member.
QtImageFileDialog::~QtImageFileDialog() {
  // The dialog goes without answering: its owner is going too.
  if (dialog_) QObject::disconnect(dialog_.get(), nullptr, nullptr, nullptr);
}

std::string QtImageFileDialog::startFolder() {
  const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  const QString folder =
      !pictures.isEmpty() && QFileInfo(pictures).isDir() ? pictures : QDir::homePath();
  return QDir::cleanPath(folder).toStdString();
}

void QtImageFileDialog::askImagePath(Completion done) {
  // One dialog at a time: the open one is answered as cancelled before it goes, later (a
  // request may come from within its own answer).
  if (dialog_) {
    // Cut off first, so that nothing the old dialog emits while it is hidden or deleted can answer
    // the new request.
    QObject::disconnect(dialog_.get(), nullptr, nullptr, nullptr);
    dialog_->hide();
    dialog_.release()->deleteLater();
  }
  if (auto earlier = std::exchange(pending_, {})) earlier(std::nullopt);
  pending_ = std::move(done);
  // The remembered folder may have been removed since, so it is checked again for each request.
  const QString folder = !lastFolder_.isEmpty() && QFileInfo(lastFolder_).isDir()
                             ? lastFolder_
                             : QString::fromStdString(startFolder());
  dialog_ = std::make_unique<QFileDialog>(nullptr, QString(), folder, decodablePictureFilter());
  dialog_->setObjectName(QStringLiteral("imageFileDialog"));
  dialog_->setAcceptMode(QFileDialog::AcceptOpen);
  dialog_->setFileMode(QFileDialog::ExistingFile);
  dialog_->setWindowModality(Qt::ApplicationModal);
  fitFileDialog(*dialog_);
  closeFileNameCompleterWhenAFolderOpens(*dialog_);
  QFileDialog* dialog = dialog_.get();
  QObject::connect(dialog, &QFileDialog::finished, dialog, [this, dialog](int result) {
    closeFileNameCompleter(*dialog);
    auto done = std::exchange(pending_, {});
    if (!done) return;
    const QStringList chosen = dialog->selectedFiles();
    // Accepting with nothing selected counts as cancelled, which also keeps front() from being
    // called on an empty list.
    if (result != QDialog::Accepted || chosen.isEmpty()) return done(std::nullopt);
    const QString path = QDir::cleanPath(chosen.front());
    // Stored before done runs, so a completion that asks again opens there: /a/b/c.png leaves
    // /a/b.
    lastFolder_ = QFileInfo(path).absolutePath();
    done(path.toStdString());
  });
  dialog->open();
}

}  // namespace dz::platform::qt
