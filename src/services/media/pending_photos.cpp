/*
 * Maps product ids to JPEG files and back, with the directory itself as the only record of what is
 * pending.
 */
#include "services/media/pending_photos.h"

#include "services/media/cache_files.h"

namespace dz::services {

namespace fs = std::filesystem;

bool isSafePendingId(const std::string& productId) {
  if (productId.empty() || productId == "." || productId == "..") return false;
  return productId.find('/') == std::string::npos && productId.find('\0') == std::string::npos;
}

fs::path ProductImagePendingStore::directory() const {
  return ensureCacheDirectory(base_, "product_images_pending");
}

std::optional<fs::path> ProductImagePendingStore::fileURL(const std::string& productId) const {
  if (!isSafePendingId(productId)) return std::nullopt;
  // Appending keeps dots in the id: "a.b" becomes "a.b.jpg", whose stem is "a.b" again.
  return directory() / (productId + ".jpg");
}

std::vector<std::string> ProductImagePendingStore::pendingIds() const {
  std::vector<std::string> ids;
  for (const auto& file : filesWithExtension(directory(), ".jpg")) {
    auto id = file.stem().string();
    // A stray file "..jpg" has the stem ".", an id that fileURL() and remove() would refuse.
    if (isSafePendingId(id)) ids.push_back(std::move(id));
  }
  return ids;
}

void ProductImagePendingStore::remove(const std::string& productId) const {
  auto file = fileURL(productId);
  if (!file) return;
  std::error_code ignored;
  fs::remove(*file, ignored);
}

}  // namespace dz::services
