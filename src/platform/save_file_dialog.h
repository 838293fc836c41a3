#pragma once
// SaveFileDialog: asks the user where to save a file, in the desktop's own save dialog (its
// language, its direction, its question before a file is replaced). Each request ends by calling
// its callback exactly once, on the main thread. Used from the main thread only.
#include <functional>
#include <optional>
#include <string>

namespace dz::platform {

struct SaveFileRequest {
  std::string title;     // the dialog's title
  std::string folder;    // the folder it opens on
  std::string fileName;  // the name it suggests
  std::string filter;    // e.g. "PDF (*.pdf)"
  std::string suffix;    // added to a name typed without one, e.g. "pdf"
};

class SaveFileDialog {
 public:
  // The absolute path chosen (an existing file only once the user agreed to replace it), or none
  // when the user cancelled.
  using Completion = std::function<void(std::optional<std::string>)>;
  virtual ~SaveFileDialog() = default;
  // Opens the dialog; `done` receives the answer. A request made while another is open replaces
  // it, and the earlier one's callback is never called.
  virtual void askSavePath(SaveFileRequest request, Completion done) = 0;
};

}  // namespace dz::platform
