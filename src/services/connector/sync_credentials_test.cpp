/*
 * Runs fetchCredentials against servers on the local machine and checks what it returns, throws,
 * logs and reports. The fixture's connector counts calls of its token provider in tokenCalls and
 * writes each credentials callback into told, so a test can also show that a step was not reached.
 * The development server issues real sync tokens for the exchange, while FixedReplyServer supplies
 * the odd statuses and bodies. A table at the start exercises canPurchaseClaim alone, without a
 * connector.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>

#include "engine/async/test_main_executor.h"
#include "model/base64.h"
#include "platform/log_capture.h"
#include "services/auth/auth_error.h"
#include "services/connector/backend_connector.h"
#include "services/connector/testing/connector_test_support.h"
#include "services/connector/purchase_claim.h"

namespace dz::services::connector {
namespace {

using auth::AuthError;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

std::string tokenWithClaims(const std::string& claims) {
  return "h." + model::base64UrlEncode(std::vector<std::uint8_t>(claims.begin(), claims.end())) +
         ".sig";
}

TEST(SyncCredentials, PurchaseClaim) {
  struct Case {
    std::string token;
    bool expected;
  };
  const std::vector<Case> cases = {
      {tokenWithClaims(R"({"can_purchase":"1"})"), true},
      {tokenWithClaims(R"({"sub":"r","can_purchase":"1","x":[1]})"), true},
      // Payloads whose length needs two and one "=" of fill.
      {tokenWithClaims(R"({"can_purchase":"1","a":1})"), true},
      {tokenWithClaims(R"({"can_purchase":"1","ab":1})"), true},
      {"h." + model::base64Encode(std::vector<std::uint8_t>{'{', '"', 'c', 'a', 'n', '_', 'p',
                                                             'u', 'r', 'c', 'h', 'a', 's', 'e',
                                                             '"', ':', '"', '1', '"', '}'}),
       true},
      {tokenWithClaims(R"({"can_purchase":1})"), false},
      {tokenWithClaims(R"({"can_purchase":"true"})"), false},
      {tokenWithClaims(R"({"can_purchase":"0"})"), false},
      {tokenWithClaims(R"({})"), false},
      {tokenWithClaims(R"(["can_purchase","1"])"), false},
      {"h.%%%.sig", false},
      {"no-dots", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(canPurchaseClaim(c.token), c.expected) << c.token;
}

// Holds the server and the records the connectors write to. The credentials callback captures the
// fixture itself, so a connector from connectorAt must not be used after the fixture is gone.
class SyncCredentialsTest : public ::testing::Test {
 protected:
  SyncCredentialsTest() {
    devserver::DevServerOptions options;
    options.seedPath = std::nullopt;
    options.syncTokens = {"only-issued-tokens"};
    server = std::make_unique<devserver::DevServer>(options);
  }

  // A connector whose platform API is at `baseUrl` and whose sync service is at `syncUrl` (the
  // same place when empty).
  DazoruBackendConnector connectorAt(const std::string& baseUrl, bool configured = true,
                                     const std::string& syncUrl = {}) {
    return DazoruBackendConnector(
        [calls = tokenCalls] {
          // The lambda is a plain function that hands on signedInRep()'s coroutine, so the count
          // rises at the call itself, before anything is awaited.
          ++*calls;
          return test::signedInRep();
        },
        model::PlatformEndpoints(
            model::BackendConfiguration{baseUrl, syncUrl.empty() ? baseUrl : syncUrl}),
        [configured] { return configured; },
        [this](const std::string& repId, bool canPurchase) {
          told.push_back(repId + (canPurchase ? " can purchase" : " cannot purchase"));
        },
        std::make_shared<engine::http::HttpSession>());
  }

  // Drives the coroutine to its end on the test's executor; an exception thrown inside it comes
  // out of run(), which fetchError relies on.
  std::optional<engine::DarireruCredentials> fetch(DazoruBackendConnector& connector) {
    return main.run(connector.fetchCredentials());
  }

  // Gives nullopt when the fetch succeeds. An exception of a type other than Error is not caught
  // and fails the test.
  template <typename Error>
  std::optional<Error> fetchError(DazoruBackendConnector& connector) {
    try {
      fetch(connector);
    } catch (const Error& error) {
      return error;
    }
    return std::nullopt;
  }

  engine::TestMainExecutor main;
  std::unique_ptr<devserver::DevServer> server;
  // Shared with the provider lambda, which keeps its own copy of the pointer.
  std::shared_ptr<std::atomic<int>> tokenCalls = std::make_shared<std::atomic<int>>(0);
  std::vector<std::string> told;
};

TEST_F(SyncCredentialsTest, TheAccessTokenIsExchangedForASyncTokenTheSyncServiceAccepts) {
  // Only the sync URL gets the extra slash, so the endpoint check below shows that it was trimmed.
  auto connector = connectorAt(server->baseUrl(), true, server->baseUrl() + "/");
  const auto credentials = fetch(connector);
  ASSERT_TRUE(credentials);
  EXPECT_EQ(credentials->endpoint, server->baseUrl()) << "no trailing slash";
  EXPECT_FALSE(credentials->userId);
  EXPECT_TRUE(server->acceptsSyncToken("Token " + credentials->token));
  EXPECT_THAT(told, ElementsAre("rep-1 can purchase"));

  // Taken before the second fetch at the end, which would put another request at the back of the
  // record.
  const auto request = server->recorder().matching("/api/commerce/sync-token").back();
  EXPECT_EQ(request.method, "GET");
  EXPECT_EQ(request.header("Authorization"), "Bearer access-1");
  EXPECT_EQ(request.header("Accept"), "application/json");
  EXPECT_NE(fetch(connector)->token, credentials->token) << "every call asks anew";
}

TEST_F(SyncCredentialsTest, NothingIsAskedWithoutABackendOrARep) {
  // The configuration is asked first, so the fetch ends before the provider is called and the
  // count stays 0.
  auto unconfigured = connectorAt(server->baseUrl(), false);
  EXPECT_FALSE(fetch(unconfigured));
  EXPECT_EQ(tokenCalls->load(), 0) << "the token provider is not asked";

  DazoruBackendConnector signedOut(test::noRep, test::endpointsAt(server->baseUrl()),
                                   [] { return true; });
  EXPECT_FALSE(main.run(signedOut.fetchCredentials()));
  EXPECT_THAT(server->recorder().matching("/api/commerce/sync-token"), IsEmpty());

  DazoruBackendConnector expired(
      []() -> boost::asio::awaitable<std::optional<RepAccessToken>> {
        throw AuthError::sessionExpired();
        // Not reached, but it makes the lambda a coroutine, so the error surfaces when the
        // provider's result is awaited.
        co_return std::nullopt;
      },
      test::endpointsAt(server->baseUrl()), [] { return true; });
  EXPECT_THROW(main.run(expired.fetchCredentials()), AuthError);
  EXPECT_THAT(told, IsEmpty());
}

TEST_F(SyncCredentialsTest, RepliesAreReadStrictly) {
  struct Case {
    int status;
    std::string body;
    std::optional<AuthError> error;  // nullopt: credentials with the token "t"
  };
  // The 204 row is inside the accepted range, so its empty body reaches the parser and gives a
  // decoding error. The 401 row carries a good body to show that the status is judged before the
  // body is read.
  const std::vector<Case> cases = {
      {200, R"({"token": "t"})", std::nullopt},
      {200, R"({"token": "t", "expires_at": null, "other": 1})", std::nullopt},
      {200, R"({"token": "t", "expires_at": "2030-01-01T00:00:00Z"})", std::nullopt},
      {200, R"({"token": "t", "expires_at": 5})", AuthError::decoding()},
      {200, R"({"token": 5})", AuthError::decoding()},
      {200, "<html></html>", AuthError::decoding()},
      {204, "", AuthError::decoding()},
      {401, R"({"token": "t"})", AuthError::server(401)},
      {502, "", AuthError::server(502)},
  };
  for (const auto& c : cases) {
    // Made anew for each row, as told is cleared, so that the checks see only this row's messages
    // and callbacks.
    platform::LogCapture log("CommerceStore");
    told.clear();
    test::FixedReplyServer platform(c.status, c.body);
    auto connector = connectorAt(platform.baseUrl());
    if (c.error) {
      // Both sides are optionals, so a fetch that throws nothing gives nullopt and fails the
      // comparison.
      EXPECT_EQ(fetchError<AuthError>(connector), c.error) << c.status << " " << c.body;
      EXPECT_THAT(told, IsEmpty());
    } else {
      EXPECT_EQ(fetch(connector)->token, "t") << c.body;
      // The token "t" has a single piece and therefore no payload, so the callback still runs but
      // reports no permission.
      EXPECT_THAT(told, ElementsAre("rep-1 cannot purchase"));
    }
    // Only a refused status is logged; a body that cannot be decoded throws without a message.
    const bool refused = c.status < 200 || c.status > 299;
    EXPECT_EQ(log.messages(), refused ? std::vector<std::string>{"sync-token request failed"}
                                      : std::vector<std::string>{})
        << c.status;
  }
}

}  // namespace
}  // namespace dz::services::connector
