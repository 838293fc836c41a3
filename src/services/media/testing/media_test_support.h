/*
 * Gives each test its own surroundings and builds PlatformAccess objects wired to its switches.
 * The callbacks share `tokenCalls`, `online` and `signedIn` with the fixture, so a test can change
 * them after a store was made. Log entries go to the fixture from its constructor until its
 * destructor puts the previous sink back.
 */
#pragma once
// The common ground of the media tests: the loopback development server, a temporary
// application-support directory, the test's main executor, the Qt image codec, a counting
// token provider and a captured log.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "engine/async/test_main_executor.h"
#include "engine/http/http_session.h"
#include "platform/log.h"
#include "platform/qt/qt_image_codec.h"
#include "services/media/platform_access.h"
#include "testing/temp_dir.h"

namespace dz::services::testing {

// The count rises for a signed-out rep too: it tells how often a token was asked for, not how
// often one was given.
inline boost::asio::awaitable<std::optional<RepAccessToken>> provideToken(
    std::shared_ptr<std::atomic<int>> calls, bool signedIn) {
  ++*calls;
  if (!signedIn) co_return std::nullopt;
  co_return RepAccessToken{"rep-1", "access-token-1"};
}

class MediaFixture {
 public:
  MediaFixture() {
    devserver::DevServerOptions options;
    options.seedPath = std::nullopt;
    server = std::make_unique<devserver::DevServer>(options);
    previousSink = platform::setLogSink([this](const platform::LogEntry& entry) {
      std::lock_guard lock(logMutex);
      logs.push_back(entry);
    });
  }
  // Runs before the members are destroyed, so no entry can reach `logs` or its mutex through the
  // sink once they are gone.
  ~MediaFixture() { platform::setLogSink(previousSink); }

  PlatformAccess access() {
    PlatformAccess result;
    // The callbacks copy the shared pointers instead of capturing the fixture, and read the values
    // at each call.
    result.tokenProvider = [calls = tokenCalls, signedIn = signedIn] {
      return provideToken(calls, *signedIn);
    };
    result.reachable = [online = online] { return online->load(); };
    result.backendConfigured = [] { return true; };
    result.platformBaseURL = server->baseUrl();
    result.session = std::make_shared<engine::http::HttpSession>();
    return result;
  }

  std::size_t requestsTo(const std::string& pathPrefix) const {
    return server->recorder().matching(pathPrefix).size();
  }

  std::vector<platform::LogEntry> logLines() {
    // Entries may arrive from other threads, so the caller gets a copy taken under the lock.
    std::lock_guard lock(logMutex);
    return logs;
  }

  engine::TestMainExecutor main;
  dz::testing::TempDir support;
  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<const platform::ImageCodec> codec = std::make_shared<platform::QtImageCodec>();
  std::shared_ptr<std::atomic<int>> tokenCalls = std::make_shared<std::atomic<int>>(0);
  std::shared_ptr<std::atomic<bool>> online = std::make_shared<std::atomic<bool>>(true);
  std::shared_ptr<bool> signedIn = std::make_shared<bool>(true);

 private:
  std::mutex logMutex;
  std::vector<platform::LogEntry> logs;
  platform::LogSink previousSink;
};

}  // namespace dz::services::testing
