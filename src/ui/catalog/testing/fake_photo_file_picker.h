#pragma once
// A file picker whose requests the test answers, in order.
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "ui/catalog/photo_file_picker.h"

namespace dz::ui::testing {

class FakePhotoFilePicker final : public PhotoFilePicker {
 public:
  void pickImageFile(PhotoFileChosen onChosen) override { pending_.push_back(std::move(onChosen)); }

  std::size_t pendingCount() const { return pending_.size(); }
  // Answers the oldest request with `file` (nothing: the rep cancelled).
  void answer(std::optional<std::filesystem::path> file) {
    auto callback = std::move(pending_.front());
    pending_.erase(pending_.begin());
    callback(std::move(file));
  }

 private:
  std::vector<PhotoFileChosen> pending_;
};

}  // namespace dz::ui::testing
