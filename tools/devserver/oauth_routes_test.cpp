// The token endpoint over the real HTTP client against the development server's OAuth routes:
// the sign-in a rep goes through, from the login form to the refresh rotation and revocation.
#include <gtest/gtest.h>

#include <boost/url/url_view.hpp>

#include "devserver/oauth_live_test_fixture.h"
#include "engine/async/test_main_executor.h"
#include "engine/http/http_session.h"
#include "model/endpoints.h"
#include "model/tenant_slug.h"
#include "platform/preferences.h"
#include "services/auth/auth_error.h"
#include "services/auth/http_session_transport.h"
#include "services/auth/http_token_endpoint.h"
#include "services/auth/pkce.h"
#include "services/auth/token_requests.h"
#include "testing/temp_dir.h"

namespace dz::devserver {
namespace {

using services::auth::AuthError;

class TokenEndpointLive : public OAuthLiveTest {
 protected:
  explicit TokenEndpointLive(DevServerOptions options = {}) : OAuthLiveTest(std::move(options)) {}

  // The login page, then the form's answer for `rep`; the code the callback carries.
  std::string signIn(const std::string& rep, const std::string& challenge,
                     const std::string& state) {
    boost::urls::url page(server_.baseUrl() + "/oauth/authorize");
    page.params().set("response_type", "code");
    page.params().set("client_id", clientId_);
    page.params().set("redirect_uri", std::string(services::auth::kRedirectURI));
    page.params().set("code_challenge", challenge);
    page.params().set("code_challenge_method", "S256");
    page.params().set("state", state);
    engine::http::HttpRequest get;
    get.url = std::string(page.buffer());
    const auto form = main_.run(http_->send(get));
    EXPECT_EQ(form.response.status, 200);
    EXPECT_NE(form.body.find(rep), std::string::npos);

    engine::http::HttpRequest post;
    post.method = "POST";
    post.url = server_.baseUrl() + "/oauth/authorize";
    post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    post.body = services::auth::formEncode({{"rep", rep},
                                            {"client_id", clientId_},
                                            {"redirect_uri", std::string(services::auth::kRedirectURI)},
                                            {"code_challenge", challenge},
                                            {"state", state}});
    const auto answer = main_.run(http_->send(post));
    EXPECT_EQ(answer.response.status, 302);
    const std::string location = answer.response.header("Location").value_or("");
    const boost::urls::url_view callback(location);
    EXPECT_EQ(callback.scheme(), "dazoruacommerce");
    EXPECT_EQ((*callback.params().find("state")).value, state);
    return (*callback.params().find("code")).value;
  }

  template <typename T>
  AuthError failureOf(boost::asio::awaitable<T> task) {
    try {
      main_.run(std::move(task));
    } catch (const AuthError& error) {
      return error;
    }
    ADD_FAILURE() << "the operation succeeded";
    return AuthError::decoding();
  }

  std::string clientId_ = "dazoru-commerce-ios-acme";
};

TEST_F(TokenEndpointLive, SignInRefreshRotationAndRevocation) {
  const std::string verifier = services::auth::makePKCEVerifier(32);
  const std::string code =
      signIn(kSami, services::auth::makePKCEChallenge(verifier), services::auth::makePKCEVerifier(16));

  const auto tokens = main_.run(endpoint_->exchange(code, verifier));
  ASSERT_TRUE(tokens.refreshToken && tokens.idToken);
  EXPECT_EQ(tokens.expiresIn, 3600);
  const auto claims = services::auth::idTokenClaims(*tokens.idToken);
  ASSERT_TRUE(claims);
  EXPECT_EQ(claims->sub, kSami);
  EXPECT_EQ(claims->name, "سامي الحداد");
  EXPECT_EQ(main_.run(endpoint_->userinfo(tokens.accessToken)).sub, kSami);
  // A code is good once.
  EXPECT_EQ(failureOf(endpoint_->exchange(code, verifier)), AuthError::sessionExpired());

  const auto rotated = main_.run(endpoint_->refresh(*tokens.refreshToken));
  ASSERT_TRUE(rotated.refreshToken);
  EXPECT_NE(rotated.refreshToken, tokens.refreshToken);
  EXPECT_EQ(failureOf(endpoint_->refresh(*tokens.refreshToken)), AuthError::sessionExpired());

  main_.run(endpoint_->revoke(*rotated.refreshToken));
  EXPECT_EQ(failureOf(endpoint_->refresh(*rotated.refreshToken)), AuthError::sessionExpired());
  EXPECT_EQ(failureOf(endpoint_->userinfo("not-a-token")), AuthError::server(401));
}

TEST_F(TokenEndpointLive, AWrongVerifierOrClientIsRefused) {
  const std::string verifier = services::auth::makePKCEVerifier(32);
  const std::string challenge = services::auth::makePKCEChallenge(verifier);
  EXPECT_EQ(failureOf(endpoint_->exchange(signIn(kSami, challenge, "s1"),
                                         services::auth::makePKCEVerifier(32))),
            AuthError::sessionExpired());
  const std::string code = signIn(kSami, challenge, "s2");
  preferences_->set(model::kTenantSlugKey, "other-org");
  EXPECT_EQ(failureOf(endpoint_->exchange(code, verifier)), AuthError::sessionExpired());
}

class DevServerTokenLifetime : public TokenEndpointLive {
 protected:
  explicit DevServerTokenLifetime(DevServerOptions options = {})
      : TokenEndpointLive(std::move(options)) {}

  // The tokens of a new sign-in of Sami.
  services::auth::TokenSet signInTokens() {
    const std::string verifier = services::auth::makePKCEVerifier(32);
    return main_.run(endpoint_->exchange(
        signIn(kSami, services::auth::makePKCEChallenge(verifier), "s"), verifier));
  }

  // The status of a platform call and of userinfo with `accessToken`.
  std::pair<int, int> statuses(const std::string& accessToken) {
    engine::http::HttpRequest mutations;
    mutations.method = "POST";
    mutations.url = server_.baseUrl() + "/api/commerce/mutations";
    mutations.headers = {{"Authorization", "Bearer " + accessToken},
                         {"Content-Type", "application/json"}};
    mutations.body = R"({"ops":[]})";
    engine::http::HttpRequest userinfo;
    userinfo.url = server_.baseUrl() + "/oauth/userinfo";
    userinfo.headers = {{"Authorization", "Bearer " + accessToken}};
    return {main_.run(http_->send(mutations)).response.status,
            main_.run(http_->send(userinfo)).response.status};
  }
};

// A replayed refresh token revokes its whole rotation family, access tokens included; another
// sign-in's family is untouched. Revoking a refresh token ends its family the same way.
TEST_F(DevServerTokenLifetime, AReplayedOrRevokedRefreshTokenEndsItsFamily) {
  const auto first = signInTokens();
  const auto other = signInTokens();
  EXPECT_EQ(statuses(first.accessToken), std::make_pair(200, 200));
  const auto rotated = main_.run(endpoint_->refresh(*first.refreshToken));
  EXPECT_EQ(statuses(rotated.accessToken), std::make_pair(200, 200));

  EXPECT_EQ(failureOf(endpoint_->refresh(*first.refreshToken)), AuthError::sessionExpired());
  EXPECT_EQ(failureOf(endpoint_->refresh(*rotated.refreshToken)), AuthError::sessionExpired())
      << "the replay revoked the live refresh token of the family";
  EXPECT_EQ(statuses(first.accessToken), std::make_pair(401, 401));
  EXPECT_EQ(statuses(rotated.accessToken), std::make_pair(401, 401));
  EXPECT_EQ(statuses(other.accessToken), std::make_pair(200, 200));

  main_.run(endpoint_->revoke(*other.refreshToken));
  EXPECT_EQ(statuses(other.accessToken), std::make_pair(401, 401));
  EXPECT_EQ(failureOf(endpoint_->refresh(*other.refreshToken)), AuthError::sessionExpired());
  // Tokens the server never issued are not its to judge.
  EXPECT_EQ(statuses("made-up").first, 200);
}

// A server whose access tokens expire as they are issued.
class DevServerTokenLifetimeAtZero : public DevServerTokenLifetime {
 protected:
  DevServerTokenLifetimeAtZero() : DevServerTokenLifetime(expiring()) {}
  static DevServerOptions expiring() {
    DevServerOptions options;
    options.accessTokenLifetime = std::chrono::seconds(0);
    return options;
  }
};

// The token reply states the lifetime, and an expired access token is refused by the platform
// routes and by userinfo; a refresh gives a new one as before.
TEST_F(DevServerTokenLifetimeAtZero, AnExpiredAccessTokenIsRefusedEverywhere) {
  const auto tokens = signInTokens();
  EXPECT_EQ(tokens.expiresIn, 0);
  EXPECT_EQ(statuses(tokens.accessToken), std::make_pair(401, 401));
  EXPECT_EQ(failureOf(endpoint_->userinfo(tokens.accessToken)), AuthError::server(401));
  EXPECT_NO_THROW(main_.run(endpoint_->refresh(*tokens.refreshToken)));
}

// The file a restarted server opens again; made before the server that uses it.
struct KeptServerFile {
  dz::testing::TempDir directory;
  std::string path = directory.file("devserver.sqlite").string();
};

// A server on a file of its own, which a test can stop and start again on the same port.
class DevServerKeepsSession : private KeptServerFile, public DevServerTokenLifetime {
 protected:
  DevServerKeepsSession() : DevServerTokenLifetime(onFile(path)) {}
  static DevServerOptions onFile(const std::string& file) {
    DevServerOptions options;
    options.databasePath = file;
    return options;
  }

  // Stops the server and starts a new one on its file and port; the client connects afresh.
  void restart() {
    server_.stop();
    DevServerOptions options = onFile(path);
    options.port = server_.port();
    restarted_.emplace(options);
    http_ = std::make_shared<engine::http::HttpSession>();
    endpoint_ = std::make_shared<services::auth::HTTPTokenEndpoint>(
        std::make_shared<services::auth::HttpSessionTokenTransport>(http_), endpoints_,
        preferences_, "جهاز سامي");
  }

  std::optional<DevServer> restarted_;
};

// A rep enrolled before the server stopped is still enrolled after it started again on its
// file: the refresh token and the access token it holds are honoured, and a spent refresh
// token is still a replay that ends its family.
TEST_F(DevServerKeepsSession, ARefreshAfterARestartOnTheSameFileSucceeds) {
  const auto first = signInTokens();
  const auto held = main_.run(endpoint_->refresh(*first.refreshToken));
  restart();

  EXPECT_EQ(main_.run(endpoint_->userinfo(held.accessToken)).sub, kSami);
  services::auth::TokenSet next;
  ASSERT_NO_THROW(next = main_.run(endpoint_->refresh(*held.refreshToken)));
  EXPECT_EQ(main_.run(endpoint_->userinfo(next.accessToken)).sub, kSami);

  EXPECT_EQ(failureOf(endpoint_->refresh(*first.refreshToken)), AuthError::sessionExpired());
  EXPECT_EQ(statuses(next.accessToken), std::make_pair(401, 401));
}

}  // namespace
}  // namespace dz::devserver
