#pragma once
// ImagePicker: asks the user for a picture, from the camera where there is one or from the
// photo library (a file dialog on desktops). Each request ends by calling its callback exactly
// once, on the main thread, with the picture or with null when the user cancelled or the
// picture could not be read.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/image_codec.h"

namespace dz::platform {

using ImagePicked = std::function<void(std::shared_ptr<const Image>)>;

class ImagePicker {
 public:
  virtual ~ImagePicker() = default;
  // Takes a photo with the camera, or picks one from the library where there is no camera.
  virtual void capture(ImagePicked onCapture) = 0;
  // Picks one photo from the library.
  virtual void pickFromLibrary(ImagePicked onPick) = 0;
};

// A picker whose requests the test answers, in order.
class FakeImagePicker final : public ImagePicker {
 public:
  void capture(ImagePicked onCapture) override { pending_.push_back(std::move(onCapture)); }
  void pickFromLibrary(ImagePicked onPick) override { pending_.push_back(std::move(onPick)); }

  std::size_t pendingCount() const { return pending_.size(); }
  // Answers the oldest request with `image` (null: the user cancelled).
  void answer(std::shared_ptr<const Image> image) {
    auto callback = std::move(pending_.front());
    pending_.erase(pending_.begin());
    callback(std::move(image));
  }

 private:
  std::vector<ImagePicked> pending_;
};

}  // namespace dz::platform
