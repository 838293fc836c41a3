/*
 * Gives upload tests a server and the platform access that points at it. A test passes access() to
 * the code under test, seeds rows with putProduct and reads what arrived through requestsTo and
 * boundaryOf. The signedIn and backendConfigured flags are shared with each access handed out, so
 * a test can flip them midway.
 */
#pragma once
// The common ground of the upload tests: the loopback development server, a temporary
// application-support directory, the test's main executor, a token provider that can be
// switched off and a captured "AppState" log.
#include <memory>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "engine/async/test_main_executor.h"
#include "engine/http/http_session.h"
#include "platform/log_capture.h"
#include "services/media/platform_access.h"
#include "testing/temp_dir.h"

namespace dz::state::testing {

inline boost::asio::awaitable<std::optional<services::RepAccessToken>> provideToken(
    std::shared_ptr<bool> signedIn) {
  // The flag is read when the coroutine runs, so each token request sees its present value.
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
    // Captures copies of the shared pointers, not the fixture: setting *signedIn to false makes
    // the next call yield no token, even through an access made earlier.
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
    // "multipart/form-data; boundary=abc" gives "abc". A missing header or another type gives an
    // empty string, and whatever follows the prefix is kept as it stands.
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

}  // namespace dz::state::testing
