#pragma once
// QtSaveFileDialog: the desktop's save dialog (Qt's file dialog in save mode, or the desktop's
// native one where Qt has it). A name typed without a folder is in the folder the dialog shows;
// a name without a suffix gets the request's; an existing file is chosen only after the dialog's
// own question. It opens on the folder a file was last saved in (the request's folder before the
// first save, or when that folder is gone), at a size where its texts show whole. Main thread
// only; a request still open when the object goes is dropped.
#include <memory>

#include <QString>

#include "platform/save_file_dialog.h"

class QFileDialog;

namespace dz::platform::qt {

class QtSaveFileDialog final : public SaveFileDialog {
 public:
  QtSaveFileDialog();
  ~QtSaveFileDialog() override;
  QtSaveFileDialog(const QtSaveFileDialog&) = delete;
  QtSaveFileDialog& operator=(const QtSaveFileDialog&) = delete;

  void askSavePath(SaveFileRequest request, Completion done) override;

 private:
  std::unique_ptr<QFileDialog> dialog_;
  std::shared_ptr<QString> lastFolder_ = std::make_shared<QString>();  // empty before a save
};

}  // namespace dz::platform::qt
