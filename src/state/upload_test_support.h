#pragma once
// The common ground of the upload tests: the loopback development server, a temporary
// application-support directory, the test's main executor, a token provider that can be
// switched off, a captured "AppState" log and a clock for the retry waits.
#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "engine/async/cancellation.h"
#include "engine/async/test_main_executor.h"
#include "engine/http/http_session.h"
#include "platform/log_capture.h"
#include "services/media/platform_access.h"
#include "testing/temp_dir.h"

namespace dz::state::testing {

inline boost::asio::awaitable<std::optional<services::RepAccessToken>> provideToken(
    std::shared_ptr<bool> signedIn) {
  if (!*signedIn) co_return std::nullopt;
  co_return services::RepAccessToken{"rep-1", "access-token-1"};
}

class UploadFixture {
 public:
  UploadFixture() {
    devserver::DevServerOptions options;
    options.seedPath = std::nullopt;
    server = std::make_unique<devserver::DevServer>(options);
    server->data().defineBucket("catalogue", 1, {"commerce_products"});
  }

  services::PlatformAccess access() {
    services::PlatformAccess result;
    result.tokenProvider = [signedIn = signedIn] { return provideToken(signedIn); };
    result.reachable = [] { return true; };
    result.backendConfigured = [configured = backendConfigured] { return *configured; };
    result.platformBaseURL = server->baseUrl();
    result.session = std::make_shared<engine::http::HttpSession>();
    return result;
  }

  std::vector<devserver::RecordedRequest> requestsTo(const std::string& pathPrefix) const {
    return server->recorder().matching(pathPrefix);
  }

  // The boundary named by a recorded request's Content-Type.
  static std::string boundaryOf(const devserver::RecordedRequest& request) {
    const std::string prefix = "multipart/form-data; boundary=";
    auto type = request.header("Content-Type").value_or("");
    return type.starts_with(prefix) ? type.substr(prefix.size()) : std::string();
  }

  void putProduct(const std::string& id) {
    server->data().putRow("commerce_products", {{"id", id}, {"name", "product " + id}});
  }

  engine::TestMainExecutor main;
  dz::testing::TempDir support;
  std::unique_ptr<devserver::DevServer> server;
  std::shared_ptr<bool> signedIn = std::make_shared<bool>(true);
  std::shared_ptr<bool> backendConfigured = std::make_shared<bool>(true);
  platform::LogCapture log{"AppState"};
};

// A clock for the retry waits that takes no real time: each wait is recorded (with the
// virtual time it ends at), runs the test's hook for that wait, and then returns at once, or
// throws CancellationError when the waiting task has been cancelled meanwhile (the hook may
// cancel it).
class SteppedClock {
 public:
  using Duration = std::chrono::steady_clock::duration;

  std::function<boost::asio::awaitable<void>(Duration)> sleepFunction() {
    return [this](Duration duration) { return sleep(duration); };
  }

  std::vector<Duration> waits;
  Duration now{0};
  // Runs during the wait with its index (0 for the first wait).
  std::function<void(std::size_t)> onWait;

 private:
  boost::asio::awaitable<void> sleep(Duration duration) {
    const auto index = waits.size();
    waits.push_back(duration);
    now += duration;
    if (onWait) onWait(index);
    // Let a cancellation requested by the hook reach this task before looking at it.
    co_await boost::asio::post(co_await boost::asio::this_coro::executor,
                               boost::asio::use_awaitable);
    co_await engine::throwIfCancelled();
  }
};

}  // namespace dz::state::testing
