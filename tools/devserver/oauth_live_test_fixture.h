#pragma once
// The fixture of tests that sign in at the development server: the server, the test's main
// executor, an HTTP session and the live token endpoint for the organisation "acme".
#include <gtest/gtest.h>

#include <memory>

#include "devserver/dev_server.h"
#include "engine/async/test_main_executor.h"
#include "engine/http/http_session.h"
#include "model/endpoints.h"
#include "model/tenant_slug.h"
#include "platform/preferences.h"
#include "services/auth/http_session_transport.h"
#include "services/auth/http_token_endpoint.h"

namespace dz::devserver {

// A seeded rep of the development server.
inline constexpr const char* kSami = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";

class OAuthLiveTest : public ::testing::Test {
 protected:
  explicit OAuthLiveTest(DevServerOptions options = {}) : server_(std::move(options)) {
    preferences_->set(model::kTenantSlugKey, "acme");
  }

  DevServer server_;
  engine::TestMainExecutor main_;
  std::shared_ptr<engine::http::HttpSession> http_ = std::make_shared<engine::http::HttpSession>();
  model::PlatformEndpoints endpoints_{
      model::BackendConfiguration{server_.baseUrl(), server_.baseUrl()}};
  std::shared_ptr<platform::MemoryPreferences> preferences_ =
      std::make_shared<platform::MemoryPreferences>();
  std::shared_ptr<services::auth::HTTPTokenEndpoint> endpoint_ =
      std::make_shared<services::auth::HTTPTokenEndpoint>(
          std::make_shared<services::auth::HttpSessionTokenTransport>(http_), endpoints_,
          preferences_, "جهاز سامي");
};

}  // namespace dz::devserver
