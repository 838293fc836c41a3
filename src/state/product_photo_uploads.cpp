/*
 * Keeps each product photo as a file until the platform accepts it. Queued photos, the pending
 * pass and the retry tasks all go through uploadProductImage, which reads the file afresh, so the
 * file itself is the record that work remains. A 404 there leads to scheduleProductImageRetry,
 * whose task calls uploadProductImage again; the task's map entry stops that inner call from
 * starting a second task. The tasks are spawned on the main executor, which is why the map needs
 * no lock.
 */
#include "state/product_photo_uploads.h"

#include <exception>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/async/cancellation.h"
#include "services/media/cache_files.h"
#include "state/app_state.h"
#include "state/photo_upload.h"

namespace dz::state {

namespace fs = std::filesystem;

namespace {

// A wait of the retry schedule. A cancelled wait ends early; the check after it then stops the
// task.
boost::asio::awaitable<void> waitOrCancelled(Sleeper& sleeper,
                                             std::chrono::steady_clock::duration delay) {
  // Only CancellationError is swallowed; another exception from the sleeper reaches the catch
  // block of retrySchedule.
  try {
    co_await sleeper.sleep(delay);
  } catch (const engine::CancellationError&) {
  }
}

}  // namespace

std::shared_ptr<ProductPhotoUploads> ProductPhotoUploads::create(
    boost::asio::any_io_executor mainExecutor, services::PlatformAccess access,
    services::ProductImagePendingStore pending, std::shared_ptr<Sleeper> sleeper,
    std::function<void(const std::string&)> invalidateImages, BackoffTasks& backoffTasks) {
  // make_shared cannot reach the private constructor. The object has to be owned by a shared_ptr,
  // because shared_from_this throws without one.
  return std::shared_ptr<ProductPhotoUploads>(new ProductPhotoUploads(
      std::move(mainExecutor), std::move(access), std::move(pending), std::move(sleeper),
      std::move(invalidateImages), backoffTasks));
}

ProductPhotoUploads::ProductPhotoUploads(boost::asio::any_io_executor mainExecutor,
                                         services::PlatformAccess access,
                                         services::ProductImagePendingStore pending,
                                         std::shared_ptr<Sleeper> sleeper,
                                         std::function<void(const std::string&)> invalidateImages,
                                         BackoffTasks& backoffTasks)
    : mainExecutor_(std::move(mainExecutor)),
      access_(std::move(access)),
      pending_(std::move(pending)),
      sleeper_(std::move(sleeper)),
      invalidateImages_(std::move(invalidateImages)),
      productImageBackoffTasks_(backoffTasks) {}

std::optional<fs::path> ProductPhotoUploads::pendingFile(const std::string& productId) const {
  // The check runs before the id becomes part of a path: "../x" is refused at its first dot and so
  // cannot name a file outside the directory.
  if (!isSafeUploadId(productId)) {
    appStateLog().error("product photo skipped: product id is not a safe file name");
    return std::nullopt;
  }
  return pending_.fileURL(productId);
}

std::optional<engine::TaskHandle<void>> ProductPhotoUploads::queueProductImage(
    std::string_view jpeg, const std::string& productId) {
  // An empty id returns before pendingFile, which would log an error for it.
  if (productId.empty()) return std::nullopt;
  auto file = pendingFile(productId);
  if (!file) return std::nullopt;
  // The file is written before the task is spawned, since the upload takes its bytes from the file
  // and not from `jpeg`.
  services::writeCacheFile(*file, jpeg);
  // The coroutine works through `this`, so the lambda carries a strong reference to the object.
  return engine::spawnTask(mainExecutor_, [self = shared_from_this(), productId] {
    return self->uploadProductImage(productId);
  });
}

boost::asio::awaitable<void> ProductPhotoUploads::uploadProductImage(std::string productId) {
  auto file = pendingFile(productId);
  if (!file) co_return;
  auto jpeg = services::readCacheFile(*file);
  if (!jpeg) co_return;

  auto result =
      co_await uploadPhoto(access_, services::productImageURL(access_.platformBaseURL, productId),
                           "product-" + productId + ".jpg", std::move(*jpeg));
  switch (result.kind) {
    case PhotoUploadResult::Kind::skipped:
      break;
    case PhotoUploadResult::Kind::answered:
      if (result.succeeded()) {
        pending_.remove(productId);
        // The callback may be empty, and calling an empty std::function throws.
        if (invalidateImages_) invalidateImages_(productId);
      } else if (result.status == 404) {
        appStateLog().info(
            "product image 404 (row not yet synced) \xE2\x80\x94 scheduling bounded retry");
        // When this 404 comes from a retry task's own upload, that task is still in the map and
        // the call does nothing; the task's loop makes the next attempt.
        scheduleProductImageRetry(productId);
      } else {
        appStateLog().error("product image upload HTTP " + std::to_string(result.status) +
                            " (will retry)");
      }
      break;
    case PhotoUploadResult::Kind::failed:
      appStateLog().error("product image upload failed (will retry): " + result.error);
      break;
  }
}

void ProductPhotoUploads::scheduleProductImageRetry(const std::string& productId) {
  // emplace alone would not be enough: its arguments are evaluated first, so a duplicate id would
  // already have spawned a second task that the map does not hold.
  if (productImageBackoffTasks_.contains(productId)) return;
  productImageBackoffTasks_.emplace(
      productId,
      engine::spawnTask(mainExecutor_, retrySchedule(weak_from_this(), productId, sleeper_)));
}

// Static, with its parameters held by value, so that a waiting task does not keep the uploads
// object alive; the sleeper is passed separately for the same reason. `attempt` is the index of
// the wait just finished: waits of 2, 5, 10 and 20 s put the uploads at 2, 7, 17 and 37 s, not
// counting the time the uploads take.
boost::asio::awaitable<void> ProductPhotoUploads::retrySchedule(
    std::weak_ptr<ProductPhotoUploads> weak, std::string productId,
    std::shared_ptr<Sleeper> sleeper) {
  // Let scheduleProductImageRetry store this task's entry before the task can look at it.
  co_await boost::asio::post(co_await boost::asio::this_coro::executor,
                             boost::asio::use_awaitable);
  // The exception is kept for later because co_await is not allowed inside a catch handler, and
  // the map entry has to be dealt with before the task ends.
  std::exception_ptr failure;
  try {
    co_await waitOrCancelled(*sleeper, kRetryDelays[0]);
    for (int attempt = 0;;) {
      // Awaited into a variable: GCC 12 miscompiles a co_await used directly as a condition.
      const bool cancelled = co_await engine::isCurrentTaskCancelled();
      if (cancelled) break;
      auto self = weak.lock();
      if (!self) break;
      auto file = self->pending_.fileURL(productId);
      // A missing file means nothing is left to send, for instance because another pass has
      // delivered the photo during the wait.
      if (productId.empty() || !file || !services::readCacheFile(*file)) break;
      co_await self->uploadProductImage(productId);
      // The strong reference is dropped before the next wait, so the owner can release the object
      // while the task sleeps.
      self.reset();
      // Index 3 is the last delay; leaving here also keeps kRetryDelays[4] from being read.
      if (attempt == 3) break;
      ++attempt;
      co_await waitOrCancelled(*sleeper, kRetryDelays[attempt]);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  // Entries leave the map only here and in forgetProduct, which cancels the task as it removes
  // its entry: so an entry seen by a task that was not cancelled is its own.
  const bool cancelled = co_await engine::isCurrentTaskCancelled();
  // A cancelled task leaves the map alone: after forgetProduct a new 404 may have stored another
  // task under the same id, and erasing by id would remove that one.
  if (auto self = weak.lock(); self && !cancelled) self->productImageBackoffTasks_.erase(productId);
  if (failure) std::rethrow_exception(failure);
}

boost::asio::awaitable<void> ProductPhotoUploads::uploadPendingProductImages(
    std::vector<std::string> productIds) {
  // uploadProductImage logs HTTP and transport failures instead of throwing them, so one failed
  // photo does not hold back the ids after it; a cancellation ends the whole pass.
  for (const auto& productId : productIds) co_await uploadProductImage(productId);
}

std::optional<engine::TaskHandle<void>> ProductPhotoUploads::retryPendingProductImages() {
  std::vector<std::string> ids;
  for (auto& id : pending_.pendingIds()) {
    // Unsafe names are dropped before the emptiness test, so a directory holding nothing else
    // starts no task.
    if (isSafeUploadId(id)) {
      ids.push_back(std::move(id));
    } else {
      appStateLog().error("product photo skipped: product id is not a safe file name");
    }
  }
  if (ids.empty()) return std::nullopt;
  return engine::spawnTask(mainExecutor_, [self = shared_from_this(), ids = std::move(ids)] {
    return self->uploadPendingProductImages(ids);
  });
}

void ProductPhotoUploads::forgetProduct(const std::string& productId) {
  pending_.remove(productId);
  auto entry = productImageBackoffTasks_.find(productId);
  if (entry == productImageBackoffTasks_.end()) return;
  // The entry is erased here because the cancelled task will not erase it. Cancelling comes first,
  // while the map still holds the handle.
  entry->second.cancel();
  productImageBackoffTasks_.erase(entry);
}

std::optional<engine::TaskHandle<void>> ProductPhotoUploads::retryTask(
    const std::string& productId) const {
  auto entry = productImageBackoffTasks_.find(productId);
  if (entry == productImageBackoffTasks_.end()) return std::nullopt;
  // Returns a copy of the handle, which stays usable after the entry is erased. An empty result
  // does not mean the photo was sent: the task may have given up.
  return entry->second;
}

}  // namespace dz::state
