#include "services/media/product_image_store.h"

#include "engine/async/cancellation.h"
#include "engine/async/run_blocking.h"
#include "services/media/cache_files.h"
#include "services/media/image_file_names.h"

namespace dz::services {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

const platform::Log& storeLog() {
  static const platform::Log log = platformServicesLog("ProductImageStore");
  return log;
}

// The memory key of a product image. The id's length goes first so that no two pairs share a
// key ("a_b" + "c" and "a" + "b_c" differ).
std::string memoryKey(const std::string& productId, const std::string& imagePath) {
  return std::to_string(productId.size()) + ":" + productId + "_" + imagePath;
}

}  // namespace

void writeProductImageFile(const fs::path& directory, const std::string& bytes,
                           const std::string& productId, const std::string& imagePath) {
  const auto prefix = productImageFilePrefix(productId);
  const auto kept = productImageFileName(productId, imagePath);
  removeCacheFiles(directory, [&](const std::string& name) {
    return name != kept && name.starts_with(prefix);
  });
  writeCacheFile(directory / kept, bytes);
}

std::shared_ptr<ProductImageStore> ProductImageStore::create(
    asio::any_io_executor mainExecutor, PlatformAccess access,
    std::shared_ptr<const platform::ImageCodec> codec, fs::path applicationSupport) {
  return std::shared_ptr<ProductImageStore>(new ProductImageStore(
      std::move(mainExecutor), std::move(access), std::move(codec), std::move(applicationSupport)));
}

ProductImageStore::ProductImageStore(asio::any_io_executor mainExecutor, PlatformAccess access,
                                     std::shared_ptr<const platform::ImageCodec> codec,
                                     fs::path applicationSupport)
    : mainExecutor_(std::move(mainExecutor)),
      access_(std::move(access)),
      codec_(std::move(codec)),
      applicationSupport_(std::move(applicationSupport)) {}

fs::path ProductImageStore::cacheDirectory() const {
  return ensureCacheDirectory(applicationSupport_, "product_images");
}

fs::path ProductImageStore::diskPath(const std::string& productId,
                                     const std::string& imagePath) const {
  return cacheDirectory() / productImageFileName(productId, imagePath);
}

bool ProductImageStore::isCachedOnDisk(const std::string& productId,
                                       const std::string& imagePath) const {
  std::error_code error;
  return fs::exists(diskPath(productId, imagePath), error);
}

ImagePtr ProductImageStore::memoryImage(const model::Product& product) {
  if (product.productId.empty() || product.imagePath.empty()) return nullptr;
  return memory_.get(memoryKey(product.productId, product.imagePath));
}

asio::awaitable<ImagePtr> ProductImageStore::image(model::Product product) {
  if (product.productId.empty() || product.imagePath.empty()) co_return nullptr;
  LoadKey key{product.productId, product.imagePath};
  if (auto hit = memory_.get(memoryKey(key.first, key.second))) co_return hit;

  auto running = inFlight_.find(key);
  if (running == inFlight_.end()) {
    std::weak_ptr<ProductImageStore> weak = shared_from_this();
    auto body = [weak, key]() -> asio::awaitable<ImagePtr> {
      auto self = weak.lock();
      if (!self) co_return nullptr;
      co_return co_await self->load(key, kThumbnailPixelSize, true);
    };
    running = inFlight_.emplace(key, Load{nextLoadId_++, engine::spawnTask(mainExecutor_, std::move(body))})
                  .first;
  }
  const auto task = running->second.task;
  const auto loadId = running->second.id;

  ImagePtr result;
  try {
    result = co_await task.join();
  } catch (...) {
    // A load cancelled by invalidate() yields nothing.
  }
  // The entry goes once its load has ended, unless invalidate() already removed it and a newer
  // load took its place.
  if (auto entry = inFlight_.find(key); entry != inFlight_.end() && entry->second.id == loadId) {
    inFlight_.erase(entry);
  }
  co_return result;
}

asio::awaitable<ImagePtr> ProductImageStore::fullImage(model::Product product) {
  if (product.productId.empty() || product.imagePath.empty()) co_return nullptr;
  co_return co_await load({product.productId, product.imagePath}, kFullImagePixelSize, false);
}

asio::awaitable<ImagePtr> ProductImageStore::decode(std::string bytes, int maxPixelSize) {
  auto work = [codec = codec_, bytes = std::move(bytes), maxPixelSize] {
    return codec->decode(bytes, maxPixelSize);
  };
  co_return co_await engine::runBlocking(std::move(work));
}

asio::awaitable<ImagePtr> ProductImageStore::load(LoadKey key, int maxPixelSize, bool remember) {
  const auto& [productId, imagePath] = key;
  const std::uint64_t invalidations = invalidationsOf(productId);
  auto read = [path = diskPath(productId, imagePath)] { return readCacheFile(path); };
  if (auto stored = co_await engine::runBlocking(std::move(read))) {
    if (auto image = co_await decode(std::move(*stored), maxPixelSize)) {
      // invalidate() may have cancelled this load while the old file was read or decoded: the
      // picture it was told to forget must not come back into memory.
      const bool cancelled = co_await engine::isCurrentTaskCancelled();
      if (cancelled) co_return nullptr;
      if (remember) memory_.put(memoryKey(productId, imagePath), image);
      co_return image;
    }
    // An undecodable file stays until a good download replaces it.
  }

  auto downloaded = co_await downloadData(productId);
  if (!downloaded) co_return nullptr;
  auto image = co_await decode(*downloaded, maxPixelSize);
  // A load that invalidate() cancelled must not put back what it was told to forget.
  if (!image || co_await engine::isCurrentTaskCancelled()) co_return nullptr;
  background_.start([write = writeJob(std::move(*downloaded), productId, imagePath,
                                      invalidations)] { write(); });
  if (remember) memory_.put(memoryKey(productId, imagePath), image);
  co_return image;
}

asio::awaitable<std::optional<std::string>> ProductImageStore::downloadData(
    std::string productId) {
  auto fetched =
      co_await fetchFromPlatform(access_, productImageURL(access_.platformBaseURL, productId));
  switch (fetched.outcome) {
    case PlatformFetch::Outcome::body:
      co_return std::move(fetched.body);
    case PlatformFetch::Outcome::failed:
      if (fetched.status != 0) {
        storeLog().error("product image HTTP " + std::to_string(fetched.status) + " for " +
                         productId);
      }
      co_return std::nullopt;
    case PlatformFetch::Outcome::skipped:
    case PlatformFetch::Outcome::notFound:
      co_return std::nullopt;
  }
  co_return std::nullopt;
}

std::uint64_t ProductImageStore::invalidationsOf(const std::string& productId) const {
  std::lock_guard lock(invalidationsMutex_);
  const auto found = invalidations_.find(productId);
  return found == invalidations_.end() ? 0 : found->second;
}

std::function<bool()> ProductImageStore::writeJob(std::string bytes, std::string productId,
                                                  std::string imagePath,
                                                  std::uint64_t invalidations) {
  // `this` outlives the job: the file jobs are the store's last member, so its destruction
  // waits for them before anything else of the store goes.
  return [this, directory = cacheDirectory(), bytes = std::move(bytes),
          productId = std::move(productId), imagePath = std::move(imagePath), invalidations] {
    // The jobs run in order and invalidate() counts before it queues its removal: a download
    // that began before the product's new photo never writes after that removal.
    if (invalidationsOf(productId) != invalidations) return false;
    writeProductImageFile(directory, bytes, productId, imagePath);
    return true;
  };
}

asio::awaitable<ImagePrefetchOutcome> ProductImageStore::prefetch(std::string productId,
                                                                  std::string imagePath) {
  if (productId.empty() || imagePath.empty()) co_return ImagePrefetchOutcome::noImage;
  if (isCachedOnDisk(productId, imagePath)) co_return ImagePrefetchOutcome::cached;
  const std::uint64_t invalidations = invalidationsOf(productId);
  auto fetched =
      co_await fetchFromPlatform(access_, productImageURL(access_.platformBaseURL, productId));
  switch (fetched.outcome) {
    case PlatformFetch::Outcome::body: {
      // The write is one of the ordered file jobs, so invalidate()'s removal is never overtaken.
      auto write = writeJob(std::move(fetched.body), productId, imagePath, invalidations);
      bool written = false;
      auto job = [&write, &written] { written = write(); };
      co_await background_.run(std::move(job));
      co_return written ? ImagePrefetchOutcome::cached : ImagePrefetchOutcome::failed;
    }
    case PlatformFetch::Outcome::notFound:
      co_return ImagePrefetchOutcome::noImage;
    case PlatformFetch::Outcome::skipped:
    case PlatformFetch::Outcome::failed:
      co_return ImagePrefetchOutcome::failed;
  }
  co_return ImagePrefetchOutcome::failed;
}

void ProductImageStore::invalidate(const std::string& productId) {
  if (productId.empty()) return;
  {
    std::lock_guard lock(invalidationsMutex_);
    ++invalidations_[productId];
  }
  memory_.clear();
  for (auto it = inFlight_.begin(); it != inFlight_.end();) {
    if (it->first.first == productId) {
      it->second.task.cancel();
      it = inFlight_.erase(it);
    } else {
      ++it;
    }
  }
  background_.start([directory = cacheDirectory(), prefix = productImageFilePrefix(productId)] {
    removeCacheFiles(directory, [&](const std::string& name) { return name.starts_with(prefix); });
  });
}

}  // namespace dz::services
