/*
 * Shows Qt's save dialog without blocking and answers through a callback. Each request builds and
 * opens a new dialog; its finished signal later turns the selection into an absolute path, or
 * none, and an accepted save sets the folder the next request starts in.
 */
#include "platform/qt/widgets/qt_save_file_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/qt/widgets/file_dialog_fit.h"

namespace dz::platform::qt {

QtSaveFileDialog::QtSaveFileDialog() = default;
// Defined here because destroying the unique_ptr needs the complete QFileDialog, which the header
// only forward-declares.
QtSaveFileDialog::~QtSaveFileDialog() = default;

void QtSaveFileDialog::askSavePath(SaveFileRequest request, Completion done) {
  const QString folder = !lastFolder_->isEmpty() && QFileInfo(*lastFolder_).isDir()
                             ? *lastFolder_
                             : QString::fromStdString(request.folder);
  // The assignment deletes an earlier request's dialog, and with it the connection holding that
  // callback.
  dialog_ = std::make_unique<QFileDialog>(nullptr, QString::fromStdString(request.title), folder,
                                          QString::fromStdString(request.filter));
  dialog_->setObjectName(QStringLiteral("saveFileDialog"));
  dialog_->setAcceptMode(QFileDialog::AcceptSave);
  dialog_->setFileMode(QFileDialog::AnyFile);
  dialog_->setDefaultSuffix(QString::fromStdString(request.suffix));
  dialog_->selectFile(QString::fromStdString(request.fileName));
  dialog_->setWindowModality(Qt::ApplicationModal);
  fitFileDialog(*dialog_);
  closeFileNameCompleterWhenAFolderOpens(*dialog_);
  QFileDialog* dialog = dialog_.get();
  // Captures the shared folder string instead of this, so the handler touches no member.
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [dialog, lastFolder = lastFolder_, done = std::move(done)](int result) {
                     closeFileNameCompleter(*dialog);
                     const QStringList chosen = dialog->selectedFiles();
                     if (result != QDialog::Accepted || chosen.isEmpty()) return done(std::nullopt);
                     // For example, /a/b/../c/x.pdf becomes /a/c/x.pdf, and /a/c is remembered.
                     const QString path = QDir::cleanPath(chosen.front());
                     *lastFolder = QFileInfo(path).absolutePath();
                     done(path.toStdString());
                   });
  dialog->open();
}

}  // namespace dz::platform::qt
