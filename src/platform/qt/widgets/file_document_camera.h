#pragma once
// FileDocumentCamera: the document camera of a desktop without one. It asks for picture files
// in a file dialog; the pictures chosen, in the dialog's order, are the scanned pages.
// Cancelling the dialog is a cancelled scan; a file that cannot be read fails the scan.
// Main thread only; a scan still open when the camera is destroyed ends without an answer.
#include <memory>

#include "platform/document_camera.h"

class QFileDialog;

namespace dz::platform::qt {

class FileDocumentCamera final : public DocumentCamera {
 public:
  FileDocumentCamera();
  ~FileDocumentCamera() override;
  FileDocumentCamera(const FileDocumentCamera&) = delete;
  FileDocumentCamera& operator=(const FileDocumentCamera&) = delete;

  bool isSupported() const override { return true; }
  void scan(std::function<void(DocumentScan)> done) override;

 private:
  std::unique_ptr<QFileDialog> dialog_;
};

}  // namespace dz::platform::qt
