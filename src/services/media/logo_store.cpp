#include "services/media/logo_store.h"

#include "engine/async/run_blocking.h"
#include "services/media/cache_files.h"
#include "services/media/image_file_names.h"

namespace dz::services {

namespace asio = boost::asio;
namespace fs = std::filesystem;

namespace {

const platform::Log& logoLog() {
  static const platform::Log log = platformServicesLog("CommerceLogoStore");
  return log;
}

}  // namespace

std::shared_ptr<CommerceLogoStore> CommerceLogoStore::create(asio::any_io_executor mainExecutor,
                                                             PlatformAccess access,
                                                             fs::path applicationSupport) {
  return std::shared_ptr<CommerceLogoStore>(new CommerceLogoStore(
      std::move(mainExecutor), std::move(access), std::move(applicationSupport)));
}

CommerceLogoStore::CommerceLogoStore(asio::any_io_executor mainExecutor, PlatformAccess access,
                                     fs::path applicationSupport)
    : mainExecutor_(std::move(mainExecutor)),
      access_(std::move(access)),
      applicationSupport_(std::move(applicationSupport)) {}

fs::path CommerceLogoStore::cacheDirectory() const {
  return ensureCacheDirectory(applicationSupport_, "commerce_logo");
}

asio::awaitable<std::optional<std::string>> CommerceLogoStore::logo(std::string path) {
  if (path.empty()) co_return std::nullopt;
  // One task per path reads the stored file and downloads only when there is none; a call made
  // while it runs waits for it. The task is in the table before its read starts: were it put
  // there only after a miss on disk, a second call whose read ended after the first call's
  // download (its file not yet written) would download the logo again.
  auto running = inFlight_.find(path);
  const bool started = running == inFlight_.end();
  if (started) {
    std::weak_ptr<CommerceLogoStore> weak = shared_from_this();
    auto body = [weak, path]() -> asio::awaitable<std::optional<std::string>> {
      auto self = weak.lock();
      if (!self) co_return std::nullopt;
      co_return co_await self->storedOrDownloaded(path);
    };
    running = inFlight_.emplace(path, engine::spawnTask(mainExecutor_, std::move(body))).first;
  }
  const auto task = running->second;
  std::optional<std::string> bytes;
  try {
    bytes = co_await task.join();
  } catch (...) {
    // The task never throws; a cancelled one yields nothing.
  }
  if (started) inFlight_.erase(path);
  co_return bytes;
}

asio::awaitable<std::optional<std::string>> CommerceLogoStore::storedOrDownloaded(
    std::string path) {
  auto read = [file = cacheDirectory() / logoFileName(path)] { return readCacheFile(file); };
  if (auto stored = co_await engine::runBlocking(std::move(read))) co_return stored;
  co_return co_await download(std::move(path));
}

asio::awaitable<std::optional<std::string>> CommerceLogoStore::download(std::string path) {
  auto fetched = co_await fetchFromPlatform(access_, logoURL(access_.platformBaseURL));
  if (fetched.outcome == PlatformFetch::Outcome::failed && fetched.status != 0) {
    logoLog().error("commerce logo HTTP " + std::to_string(fetched.status));
  }
  if (fetched.outcome != PlatformFetch::Outcome::body) co_return std::nullopt;
  background_.start([directory = cacheDirectory(), kept = logoFileName(path),
                     bytes = fetched.body] {
    removeCacheFiles(directory, [&](const std::string& name) { return name != kept; });
    writeCacheFile(directory / kept, bytes);
  });
  co_return std::move(fetched.body);
}

}  // namespace dz::services
