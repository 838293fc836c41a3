#pragma once
// ImageFileDialog: asks the user for one picture file in the desktop's open dialog (its
// language, its direction), opened on the user's pictures and listing pictures only. Each request
// ends by calling its callback exactly once, on the main thread. Used from the main thread only.
#include <functional>
#include <optional>
#include <string>

namespace dz::platform {

class ImageFileDialog {
 public:
  // The absolute path of the file chosen, or none when the user cancelled.
  using Completion = std::function<void(std::optional<std::string>)>;
  virtual ~ImageFileDialog() = default;
  // Opens the dialog; `done` receives the answer. A request made while another is open replaces
  // it, and the earlier one's callback is called with none.
  virtual void askImagePath(Completion done) = 0;
};

}  // namespace dz::platform
