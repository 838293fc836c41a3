#pragma once
// ProductImagePrecacher: downloads the pictures of the whole catalogue into the disk cache,
// at most four at a time, remembers the images the platform does not have (`known404`) and
// reports progress as (total, remaining).
//
// It knows nothing of HTTP or files: it is given a download (ProductImageStore::prefetch in the
// app) and, per pass, a test of which images are already stored. Everything but the downloads
// runs on the main executor: start, reset, the pass's bookkeeping and every progress report.
// A pass reports at its start, after every twelfth result and once at its end. Failed images
// stay counted as remaining and are tried again by the next pass; images in known404 are skipped
// until reset().
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "services/media/product_image_store.h"

namespace dz::services {

struct ImageRef {
  std::string productId;
  std::string imagePath;
  friend bool operator==(const ImageRef&, const ImageRef&) = default;
};

// The refs whose id and path are both non-empty, in their order.
std::vector<ImageRef> nonEmptyImageRefs(const std::vector<ImageRef>& refs);

class ProductImagePrecacher : public std::enable_shared_from_this<ProductImagePrecacher> {
 public:
  using Download =
      std::function<boost::asio::awaitable<ImagePrefetchOutcome>(std::string productId,
                                                                 std::string imagePath)>;
  using IsCached = std::function<bool(const std::string& productId, const std::string& imagePath)>;
  using Progress = std::function<void(int total, int remaining)>;

  static std::shared_ptr<ProductImagePrecacher> create(boost::asio::any_io_executor mainExecutor,
                                                       Download download, int maxConcurrent = 4,
                                                       Progress onProgress = {});
  ~ProductImagePrecacher();
  ProductImagePrecacher(const ProductImagePrecacher&) = delete;
  ProductImagePrecacher& operator=(const ProductImagePrecacher&) = delete;

  // Cancels the running pass without waiting for it and starts a new one; returns at once.
  void start(std::vector<ImageRef> refs, IsCached isCached);

  // Cancels the running pass and forgets known404.
  void reset();

  // The keys ("<productId>|<imagePath>") of the images the platform answered with noImage.
  const std::set<std::string>& known404() const { return known404_; }

  const int maxConcurrent;

 private:
  struct Pass;
  ProductImagePrecacher(boost::asio::any_io_executor mainExecutor, Download download,
                        int maxConcurrent, Progress onProgress);

  boost::asio::any_io_executor mainExecutor_;
  Download download_;
  std::set<std::string> known404_;
  std::shared_ptr<Pass> running_;
  Progress onProgress_;
};

}  // namespace dz::services
