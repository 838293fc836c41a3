#pragma once
// RecoveringPlatform: a rep's app against a development server that can go away and come back.
// The server keeps its data set in a file of its own (so a restart serves the same data), the
// app harness signs in through the server's web login as `rep`, and the engine retries a second
// and a half apart: a failure stays on show long enough to be seen (an upload that meets a
// stopped server or its 500s waits, never set aside, until the server answers again). Going away
// disconnects the engine first.
//
// Test-only; header-only (the test programs that use it link the development server).
#include <memory>
#include <string>
#include <utility>

#include "devserver/dev_server_web_login.h"
#include "engine/http/http_session.h"
#include "state/testing/app_harness.h"
#include "state/testing/restartable_server.h"
#include "store/commerce_store.h"
#include "testing/temp_dir.h"

namespace dz::state::testing {

struct RecoveringPlatform {
  explicit RecoveringPlatform(std::string rep) : rep_(std::move(rep)), harness(options()) {
    harness.store().setSyncPauses(engine::ConnectOptions::Seconds(0.02),
                                  engine::ConnectOptions::Seconds(1.5));
  }
  RecoveringPlatform(const RecoveringPlatform&) = delete;
  RecoveringPlatform& operator=(const RecoveringPlatform&) = delete;
  ~RecoveringPlatform() {
    if (harness.hasState()) harness.run(harness.store().disconnect());
  }

 private:
  AppHarness::Options options() {
    AppHarness::Options options;
    options.platformBaseURL = server.baseUrl();
    options.webLogin = [this](const platform::WebLoginAnchor&) {
      return std::make_unique<devserver::DevServerWebLogin>(harness.main().executor(), http, rep_);
    };
    return options;
  }

  std::string rep_;

 public:
  dz::testing::TempDir serverDir;
  RestartableServer server{serverDir.file("platform.sqlite")};
  std::shared_ptr<engine::http::HttpSession> http = engine::http::HttpSession::shared();
  AppHarness harness;
};

}  // namespace dz::state::testing
