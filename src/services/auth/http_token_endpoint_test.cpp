/*
 * Runs HTTPTokenEndpoint against a scripted transport and compares the exact requests it sends and
 * the values or AuthErrors it returns; the last test checks the refusals of StubTokenEndpoint,
 * which needs no transport. Each operation runs to its end through runOnTestExecutor, and
 * failureOf turns an expected error into a value to compare. ScriptedTransport stores the requests
 * in order, so tests address them by index.
 */
#include "services/auth/http_token_endpoint.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/async/test_main_executor.h"
#include "model/identifiers.h"
#include "model/tenant_slug.h"
#include "platform/log_capture.h"
#include "services/auth/auth_error.h"
#include "services/auth/stub_token_endpoint.h"

namespace dz::services::auth {
namespace {

using engine::runOnTestExecutor;

// The AuthError the operation fails with; a success is a test failure.
template <typename T>
AuthError failureOf(boost::asio::awaitable<T> task) {
  try {
    // Only AuthError is caught, so an untranslated transport exception would escape and fail the
    // test.
    runOnTestExecutor(std::move(task));
  } catch (const AuthError& error) {
    return error;
  }
  ADD_FAILURE() << "the operation succeeded";
  return AuthError::decoding();
}

// The HTTP peer: records each request and answers with the next scripted reply, or fails the
// way a dropped connection does.
class ScriptedTransport : public TokenTransport {
 public:
  // The request is stored before the scripted failure, so failed attempts are in the list as well.
  // The throw happens inside the coroutine and comes out where the endpoint awaits it. reply is
  // copied, not used up, and answers every request until a test changes it.
  boost::asio::awaitable<std::optional<TokenHttpReply>> send(TokenHttpRequest request) override {
    requests.push_back(std::move(request));
    if (failWith) throw std::runtime_error(*failWith);
    co_return reply;
  }
  std::vector<TokenHttpRequest> requests;
  std::optional<TokenHttpReply> reply;
  std::optional<std::string> failWith;
};

class TokenEndpointTest : public ::testing::Test {
 protected:
  // These values are set after endpoint_ has been built; that works because it reads both from the
  // preferences for each request.
  TokenEndpointTest() {
    preferences_->set(model::kTenantSlugKey, "acme");
    preferences_->set(model::kDeviceIdentifierKey, "DEVICE-1");
  }

  model::PlatformEndpoints endpoints_{
      model::BackendConfiguration{"https://api.test", "https://sync.test"}};
  std::shared_ptr<platform::MemoryPreferences> preferences_ =
      std::make_shared<platform::MemoryPreferences>();
  std::shared_ptr<ScriptedTransport> transport_ = std::make_shared<ScriptedTransport>();
  // Declared last, because the endpoint keeps a reference to endpoints_, which must be built
  // before it and destroyed after it.
  HTTPTokenEndpoint endpoint_{transport_, endpoints_, preferences_, "Sami's tablet"};
};

TEST_F(TokenEndpointTest, ExchangePostsTheCodeGrantForTheCurrentTenant) {
  transport_->reply = TokenHttpReply{200, R"({"access_token":"a","refresh_token":"r","id_token":"i","expires_in":600})"};
  const auto tokens = runOnTestExecutor(endpoint_.exchange("co+de", "verifier"));
  EXPECT_EQ(tokens, (TokenSet{"a", "r", "i", 600}));
  ASSERT_EQ(transport_->requests.size(), 1u);
  const auto& request = transport_->requests[0];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url.buffer(), "https://api.test/oauth/token");
  // In a form body a bare "+" would be read as a space, so the code's "+" is sent as %2B; the
  // device name's space is sent as %20 and its apostrophe as %27.
  EXPECT_EQ(request.body,
            "grant_type=authorization_code&code=co%2Bde&code_verifier=verifier"
            "&client_id=dazoru-commerce-ios-acme"
            "&redirect_uri=dazoruacommerce%3A%2F%2Foauth%2Fcallback&device_id=DEVICE-1"
            "&device_name=Sami%27s%20tablet");

  // The client identifier follows the tenant at the moment of each request.
  preferences_->set(model::kTenantSlugKey, "other-org");
  runOnTestExecutor(endpoint_.refresh("r1"));
  EXPECT_EQ(transport_->requests[1].body,
            "grant_type=refresh_token&refresh_token=r1&client_id=dazoru-commerce-ios-other-org");
}

TEST_F(TokenEndpointTest, RefreshRevokeAndUserinfoGoToTheirUrlsAndMapReplies) {
  transport_->reply = TokenHttpReply{400, R"({"error":"invalid_grant"})"};
  // The same 400 reply means an expired session to refresh but only a server error to revoke.
  EXPECT_EQ(failureOf(endpoint_.refresh("r")), AuthError::sessionExpired());
  EXPECT_EQ(failureOf(endpoint_.revoke("r")), AuthError::server(400));
  transport_->reply = TokenHttpReply{200, R"({"sub":"u-1","name":"سامي"})"};
  EXPECT_EQ(runOnTestExecutor(endpoint_.userinfo("acc")),
            (IdentityClaims{"u-1", "سامي", std::nullopt}));
  // The user-info JSON is still the scripted reply, so revoke is content with a 200 whose body it
  // has no use for.
  EXPECT_NO_THROW(runOnTestExecutor(endpoint_.revoke("r")));

  // Index 0 is the refresh, 1 the failed revoke, 2 the user info and 3 the second revoke.
  ASSERT_EQ(transport_->requests.size(), 4u);
  EXPECT_EQ(transport_->requests[1].url.buffer(), "https://api.test/oauth/revoke");
  EXPECT_EQ(transport_->requests[1].body,
            "token=r&token_type_hint=refresh_token&client_id=dazoru-commerce-ios-acme");
  EXPECT_EQ(transport_->requests[2].url.buffer(), "https://api.test/oauth/userinfo");
  EXPECT_EQ(transport_->requests[2].method, "GET");
}

TEST_F(TokenEndpointTest, TransportFailuresAreNetworkErrorsAndLogged) {
  transport_->failWith = "connection refused";
  platform::LogCapture log("Auth");
  const auto refused = AuthError::network("connection refused");
  EXPECT_EQ(failureOf(endpoint_.exchange("c", "v")), refused);
  EXPECT_EQ(failureOf(endpoint_.revoke("r")), refused);
  EXPECT_EQ(failureOf(endpoint_.userinfo("a")), refused);
  // Exact equality also shows that each failure is logged once; the exchange appears under the
  // general label "token request", which refresh shares.
  EXPECT_EQ(log.messages(), (std::vector<std::string>{"token request transport error",
                                                      "revoke request transport error",
                                                      "userinfo request transport error"}));
}

TEST(StubTokenEndpoint, RefusesEveryOperationWithOneLogLine) {
  StubTokenEndpoint endpoint;
  platform::LogCapture log("Auth");
  EXPECT_EQ(failureOf(endpoint.exchange("c", "v")), AuthError::notConfigured());
  EXPECT_EQ(failureOf(endpoint.refresh("r")), AuthError::notConfigured());
  EXPECT_EQ(failureOf(endpoint.userinfo("a")), AuthError::notConfigured());
  EXPECT_EQ(failureOf(endpoint.revoke("r")), AuthError::notConfigured());
  EXPECT_EQ(log.messages(),
            (std::vector<std::string>{
                "token exchange skipped — backend not configured (platform #30)",
                "token refresh skipped — backend not configured (platform #30)",
                "userinfo skipped — backend not configured (platform #30)",
                "token revoke skipped — backend not configured (platform #30)"}));
}

}  // namespace
}  // namespace dz::services::auth
