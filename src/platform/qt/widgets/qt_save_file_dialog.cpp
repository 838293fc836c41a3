#include "platform/qt/widgets/qt_save_file_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace dz::platform::qt {

QtSaveFileDialog::QtSaveFileDialog() = default;
QtSaveFileDialog::~QtSaveFileDialog() = default;

void QtSaveFileDialog::askSavePath(SaveFileRequest request, Completion done) {
  dialog_ = std::make_unique<QFileDialog>(nullptr, QString::fromStdString(request.title),
                                          QString::fromStdString(request.folder),
                                          QString::fromStdString(request.filter));
  dialog_->setObjectName(QStringLiteral("saveFileDialog"));
  dialog_->setAcceptMode(QFileDialog::AcceptSave);
  dialog_->setFileMode(QFileDialog::AnyFile);
  dialog_->setDefaultSuffix(QString::fromStdString(request.suffix));
  dialog_->selectFile(QString::fromStdString(request.fileName));
  dialog_->setWindowModality(Qt::ApplicationModal);
  QFileDialog* dialog = dialog_.get();
  QObject::connect(dialog, &QFileDialog::finished, dialog,
                   [dialog, done = std::move(done)](int result) {
                     const QStringList chosen = dialog->selectedFiles();
                     if (result != QDialog::Accepted || chosen.isEmpty()) return done(std::nullopt);
                     done(QDir::cleanPath(chosen.front()).toStdString());
                   });
  dialog->open();
}

}  // namespace dz::platform::qt
