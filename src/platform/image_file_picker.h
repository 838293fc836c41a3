#pragma once
// ImageFilePicker: asks the user for one image file (a file dialog on desktops, the photo
// library on a phone) and hands back the file's bytes as stored, undecoded, so that the caller
// chooses how to read them. Each request ends by calling its callback exactly once, on the main
// thread. Used from the main thread only.
#include <functional>
#include <string>

namespace dz::platform {

struct PickedImageFile {
  enum class Outcome {
    picked,      // `bytes` holds the file
    cancelled,   // the user closed the picker without choosing
    unreadable,  // a file was chosen but could not be read
  };
  Outcome outcome = Outcome::cancelled;
  std::string bytes;
};

class ImageFilePicker {
 public:
  using Completion = std::function<void(PickedImageFile)>;
  virtual ~ImageFilePicker() = default;
  // Opens the picker; `done` receives the outcome.
  virtual void pickImageFile(Completion done) = 0;
};

}  // namespace dz::platform
