/*
 * Produces a scan from picture files: scan() opens a dialog without blocking, and the dialog's
 * finished signal reads the chosen files and calls done. dialog_ keeps the dialog alive until the
 * next scan or the camera's destruction.
 */
#include "platform/qt/widgets/file_document_camera.h"

#include <QFile>
#include <QFileDialog>
#include <QStandardPaths>

namespace dz::platform::qt {

// Defined here, where QFileDialog is a complete type, as the unique_ptr needs to delete it.
FileDocumentCamera::FileDocumentCamera() = default;
FileDocumentCamera::~FileDocumentCamera() = default;

void FileDocumentCamera::scan(std::function<void(DocumentScan)> done) {
  // One dialog at a time: a new scan replaces one still open (its answer is dropped).
  dialog_ = std::make_unique<QFileDialog>(
      nullptr, QString(),
      QStandardPaths::writableLocation(QStandardPaths::PicturesLocation),
      QStringLiteral("Images (*.png *.jpg *.jpeg *.bmp *.webp *.tif *.tiff)"));
  dialog_->setFileMode(QFileDialog::ExistingFiles);
  dialog_->setWindowModality(Qt::ApplicationModal);
  QFileDialog* dialog = dialog_.get();
  // The dialog is also the connection's context, so destroying it drops the handler together with
  // done.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done = std::move(done)](int result) {
    DocumentScan scan;
    if (result == QDialog::Accepted) {
      scan.outcome = DocumentScan::Outcome::finished;
      for (const QString& path : dialog->selectedFiles()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
          // Discards the pages already read: if the third of three files cannot be opened, the
          // scan fails with no pages.
          scan = DocumentScan{DocumentScan::Outcome::failed, {}};
          break;
        }
        scan.pages.push_back(file.readAll().toStdString());
      }
    }
    done(std::move(scan));
  });
  dialog->open();
}

}  // namespace dz::platform::qt
