#pragma once
// ProductImageStore: the pictures of products, in three tiers: a memory cache of decoded
// thumbnails (at most 400 entries and 200 MiB of bitmaps), a disk cache of the bytes exactly as
// the platform sent them ("product_images" in the application-support directory, one file per
// product, mode 0600), and the platform API (GET api/commerce/products/<id>/image with the
// rep's bearer token).
//
// image(), fullImage() and invalidate() run on the main executor, which owns the table of
// running thumbnail loads: concurrent callers for one product share one load. prefetch() and
// the disk queries may run anywhere. Decoding runs on the blocking pool; every cache write and
// clean-up is one of the store's ordered file jobs, and a write of a download that started
// before the product's last invalidate() is dropped, so an old photo never comes back. The
// operations take their arguments by value: an awaitable may be started after the caller's
// product is gone. Nothing
// throws: a failure yields no image (or `failed`/`noImage` for a prefetch). The only log line is
// "product image HTTP <status> for <id>" for an unexpected status of a thumbnail or full-image
// download.
//
// Make it with create(); it must outlive no main executor it was given. Destruction waits for
// the cache writes it started.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "engine/async/task_handle.h"
#include "model/domain_types.h"
#include "platform/image_codec.h"
#include "services/media/background_work.h"
#include "services/media/memory_image_cache.h"
#include "services/media/platform_access.h"

namespace dz::services {

enum class ImagePrefetchOutcome { cached, noImage, failed };

using ImagePtr = std::shared_ptr<const platform::Image>;

class ProductImageStore : public std::enable_shared_from_this<ProductImageStore> {
 public:
  static constexpr int kThumbnailPixelSize = 600;
  static constexpr int kFullImagePixelSize = 4096;
  static constexpr std::size_t kMemoryCountLimit = 400;
  static constexpr std::size_t kMemoryCostLimit = 200 * 1024 * 1024;

  // `applicationSupport` is the directory the disk cache lives in ("product_images" below it).
  static std::shared_ptr<ProductImageStore> create(boost::asio::any_io_executor mainExecutor,
                                                   PlatformAccess access,
                                                   std::shared_ptr<const platform::ImageCodec> codec,
                                                   std::filesystem::path applicationSupport);
  ProductImageStore(const ProductImageStore&) = delete;
  ProductImageStore& operator=(const ProductImageStore&) = delete;

  // The cached thumbnail, or null; never loads. Any thread.
  ImagePtr memoryImage(const model::Product& product);

  // The thumbnail (longest side at most 600 px): memory, else disk, else the platform.
  boost::asio::awaitable<ImagePtr> image(model::Product product);

  // The image at up to 4096 px: disk, else the platform. Never kept in memory.
  boost::asio::awaitable<ImagePtr> fullImage(model::Product product);

  // Stores the product's image bytes on disk when they are not there yet. `failed` when the
  // product was invalidated while its bytes were on their way (nothing is written then).
  boost::asio::awaitable<ImagePrefetchOutcome> prefetch(std::string productId,
                                                        std::string imagePath);

  // After a new photo of the product: empties the whole memory cache, cancels the product's
  // running loads, drops the cache writes of downloads already under way and deletes the
  // product's disk files in the background.
  void invalidate(const std::string& productId);

  // Disk queries; any thread.
  std::filesystem::path cacheDirectory() const;
  std::filesystem::path diskPath(const std::string& productId, const std::string& imagePath) const;
  bool isCachedOnDisk(const std::string& productId, const std::string& imagePath) const;

  // Waits for the cache writes and clean-ups started so far.
  void waitForBackgroundWork() { background_.wait(); }

  const MemoryImageCache& memory() const { return memory_; }

 private:
  ProductImageStore(boost::asio::any_io_executor mainExecutor, PlatformAccess access,
                    std::shared_ptr<const platform::ImageCodec> codec,
                    std::filesystem::path applicationSupport);

  using LoadKey = std::pair<std::string, std::string>;  // productId, imagePath
  struct Load {
    std::uint64_t id;
    engine::TaskHandle<ImagePtr> task;
  };

  boost::asio::awaitable<ImagePtr> load(LoadKey key, int maxPixelSize, bool remember);
  boost::asio::awaitable<std::optional<std::string>> downloadData(std::string productId);
  boost::asio::awaitable<ImagePtr> decode(std::string bytes, int maxPixelSize);
  // The file job that writes a download of the product started at `invalidations`: it writes
  // only while no invalidate() of the product came since. True when it wrote.
  std::function<bool()> writeJob(std::string bytes, std::string productId, std::string imagePath,
                                 std::uint64_t invalidations);
  // How many times invalidate() was called for the product; any thread.
  std::uint64_t invalidationsOf(const std::string& productId) const;

  boost::asio::any_io_executor mainExecutor_;
  PlatformAccess access_;
  std::shared_ptr<const platform::ImageCodec> codec_;
  std::filesystem::path applicationSupport_;
  MemoryImageCache memory_{kMemoryCountLimit, kMemoryCostLimit};
  std::map<LoadKey, Load> inFlight_;  // main executor only
  std::uint64_t nextLoadId_ = 0;
  mutable std::mutex invalidationsMutex_;
  std::map<std::string, std::uint64_t> invalidations_;  // productId -> count, under the mutex
  BackgroundWork background_;
};

// Writes `bytes` as the product's cache file after deleting the product's other files.
void writeProductImageFile(const std::filesystem::path& directory, const std::string& bytes,
                           const std::string& productId, const std::string& imagePath);

}  // namespace dz::services
