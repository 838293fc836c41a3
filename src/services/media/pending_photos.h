#pragma once
// ProductImagePendingStore: the product photos waiting for their upload, one JPEG file per
// product ("<product id>.jpg" in "product_images_pending" under the application-support
// directory). The files outlive the process so uploads resume after a restart.
//
// An id becomes a file name as it is, so an id that cannot name exactly one file in the
// directory ("", ".", "..", or one holding "/" or a NUL) is refused: it has no file, is never
// listed and removing it does nothing. Synchronous, any thread; file-system failures are
// silent (an unlistable directory reads as no pending photos).
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dz::services {

class ProductImagePendingStore {
 public:
  // `base` stands for the application-support directory.
  explicit ProductImagePendingStore(std::filesystem::path base) : base_(std::move(base)) {}

  std::filesystem::path directory() const;

  // The file of the product's pending photo, or nothing for an unsafe id.
  std::optional<std::filesystem::path> fileURL(const std::string& productId) const;

  // The ids of the waiting photos (entries with the exact extension "jpg"), in directory order.
  std::vector<std::string> pendingIds() const;

  // Deletes the product's pending photo; every failure is ignored.
  void remove(const std::string& productId) const;

 private:
  std::filesystem::path base_;
};

// True when `productId` can name one file of the pending directory.
bool isSafePendingId(const std::string& productId);

}  // namespace dz::services
