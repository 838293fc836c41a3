#pragma once
// CommerceLogoStore: the store's logo image bytes (undecoded), from disk or the platform
// (GET api/commerce/settings/logo with the rep's bearer token), keyed by the logo path the
// tenant settings name. The directory "commerce_logo" holds one logo at a time: writing a new
// one deletes every other file. A stored file is reused for its path with no expiry.
//
// logo() runs on the main executor, which owns the table of running loads: concurrent calls
// for one path share one read of the stored file and, when it has none, one download. It never throws: a failure yields nothing. The only
// log line is "commerce logo HTTP <status>" for a status other than 2xx and 404.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/async/task_handle.h"
#include "services/media/background_work.h"
#include "services/media/platform_access.h"

namespace dz::services {

class CommerceLogoStore : public std::enable_shared_from_this<CommerceLogoStore> {
 public:
  static std::shared_ptr<CommerceLogoStore> create(boost::asio::any_io_executor mainExecutor,
                                                   PlatformAccess access,
                                                   std::filesystem::path applicationSupport);
  CommerceLogoStore(const CommerceLogoStore&) = delete;
  CommerceLogoStore& operator=(const CommerceLogoStore&) = delete;

  // The logo's bytes, or nothing when the path is empty or no logo can be had now.
  boost::asio::awaitable<std::optional<std::string>> logo(std::string path);

  std::filesystem::path cacheDirectory() const;

  // Waits for the logo writes started so far.
  void waitForBackgroundWork() { background_.wait(); }

 private:
  CommerceLogoStore(boost::asio::any_io_executor mainExecutor, PlatformAccess access,
                    std::filesystem::path applicationSupport);

  // The stored file of the path, else the download; the one task concurrent calls share.
  boost::asio::awaitable<std::optional<std::string>> storedOrDownloaded(std::string path);
  boost::asio::awaitable<std::optional<std::string>> download(std::string path);

  boost::asio::any_io_executor mainExecutor_;
  PlatformAccess access_;
  std::filesystem::path applicationSupport_;
  std::map<std::string, engine::TaskHandle<std::optional<std::string>>> inFlight_;
  BackgroundWork background_;
};

}  // namespace dz::services
