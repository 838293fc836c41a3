#pragma once
// ProductPhotoUploads: product photos on their way to the platform.
//
// A photo is first stored as the product's pending file (ProductImagePendingStore), then sent
// by a multipart POST to "api/commerce/products/<id>/image". A 2xx answer deletes the file and
// invalidates the product's cached images. A 404 means the product's row has not reached the
// platform yet: one retry task per product then tries again 2, 5, 10 and 20 seconds apart and
// gives up after its fourth attempt. Every other failure waits for the next pending pass, which
// start-up and the sync-status changes start. Only product ids made of [0-9A-Za-z_-] are stored
// or sent; others are skipped with a log line.
//
// All members run on the main executor given at creation. The retry tasks are kept in the
// owner's map (the app state's productImageBackoffTasks), one entry per product while its task
// runs; a task holds this object weakly, so releasing it ends the task at its next wake-up.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/async/task_handle.h"
#include "services/media/pending_photos.h"
#include "services/media/platform_access.h"
#include "state/runtime.h"

namespace dz::state {

class ProductPhotoUploads : public std::enable_shared_from_this<ProductPhotoUploads> {
 public:
  // The waits of a retry task: the first before the first retry, then one after each retry.
  static constexpr std::chrono::seconds kRetryDelays[] = {std::chrono::seconds(2),
                                                          std::chrono::seconds(5),
                                                          std::chrono::seconds(10),
                                                          std::chrono::seconds(20)};

  using BackoffTasks = std::map<std::string, engine::TaskHandle<void>>;

  // `invalidateImages` drops the product's cached images after a successful upload.
  // `backoffTasks` is the owner's map of running retry tasks and must outlive this object.
  static std::shared_ptr<ProductPhotoUploads> create(
      boost::asio::any_io_executor mainExecutor, services::PlatformAccess access,
      services::ProductImagePendingStore pending, std::shared_ptr<Sleeper> sleeper,
      std::function<void(const std::string& productId)> invalidateImages,
      BackoffTasks& backoffTasks);
  ProductPhotoUploads(const ProductPhotoUploads&) = delete;
  ProductPhotoUploads& operator=(const ProductPhotoUploads&) = delete;

  const services::ProductImagePendingStore& pending() const { return pending_; }

  // Stores the photo as the product's pending file (replacing an older one; a failed write is
  // dropped) and starts a task that uploads it. Nothing for an empty or unsafe id. Returns the
  // task's handle (the app keeps none).
  std::optional<engine::TaskHandle<void>> queueProductImage(std::string_view jpeg,
                                                            const std::string& productId);

  // Sends the product's pending file. Silent, keeping the file, when there is no file, no
  // backend or no token. 2xx: the file is deleted and the images invalidated. 404: info log and
  // scheduleProductImageRetry. Other answers and transport failures: an error log; the file
  // stays. Throws only CancellationError.
  boost::asio::awaitable<void> uploadProductImage(std::string productId);

  // Starts the product's retry task unless one is running.
  void scheduleProductImageRetry(const std::string& productId);

  // uploadProductImage for each id, in order, one at a time.
  boost::asio::awaitable<void> uploadPendingProductImages(std::vector<std::string> productIds);

  // When photos are waiting, starts a task that uploads them all and returns its handle;
  // nothing otherwise. The caller checks that the store and the session are ready.
  std::optional<engine::TaskHandle<void>> retryPendingProductImages();

  // After the product was deleted: removes its pending file and cancels and forgets its retry
  // task.
  void forgetProduct(const std::string& productId);

  // The running retry task of a product, if any (productImageBackoffTasks).
  std::optional<engine::TaskHandle<void>> retryTask(const std::string& productId) const;

 private:
  ProductPhotoUploads(boost::asio::any_io_executor mainExecutor, services::PlatformAccess access,
                      services::ProductImagePendingStore pending, std::shared_ptr<Sleeper> sleeper,
                      std::function<void(const std::string&)> invalidateImages,
                      BackoffTasks& backoffTasks);

  // The pending file of a safe product id; nothing (after a log line) otherwise.
  std::optional<std::filesystem::path> pendingFile(const std::string& productId) const;

  static boost::asio::awaitable<void> retrySchedule(std::weak_ptr<ProductPhotoUploads> weak,
                                                    std::string productId,
                                                    std::shared_ptr<Sleeper> sleeper);

  boost::asio::any_io_executor mainExecutor_;
  services::PlatformAccess access_;
  services::ProductImagePendingStore pending_;
  std::shared_ptr<Sleeper> sleeper_;
  std::function<void(const std::string&)> invalidateImages_;
  BackoffTasks& productImageBackoffTasks_;  // main executor only
};

}  // namespace dz::state
