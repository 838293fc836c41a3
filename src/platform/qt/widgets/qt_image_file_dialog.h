#pragma once
// QtImageFileDialog: the desktop's open dialog for one picture (Qt's file dialog, or the
// desktop's native one where Qt has it), on the folder a picture was last chosen in, else the
// user's Pictures folder (home where there is none), listing the picture files this install can
// decode, at a size where its texts show whole. Its texts and direction are the application's.
// Main thread only; a request still open when the object goes is dropped.
#include <memory>
#include <string>

#include <QString>

#include "platform/image_file_dialog.h"

class QFileDialog;

namespace dz::platform::qt {

class QtImageFileDialog final : public ImageFileDialog {
 public:
  QtImageFileDialog();
  ~QtImageFileDialog() override;
  QtImageFileDialog(const QtImageFileDialog&) = delete;
  QtImageFileDialog& operator=(const QtImageFileDialog&) = delete;

  void askImagePath(Completion done) override;

  // The folder a dialog opens on: the user's Pictures folder, or home when it does not exist.
  static std::string startFolder();

 private:
  std::unique_ptr<QFileDialog> dialog_;
  Completion pending_;
  QString lastFolder_;  // the folder of the picture chosen last; empty before the first
};

}  // namespace dz::platform::qt
