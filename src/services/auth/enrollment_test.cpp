/*
 * Drives an AuthService through enrolment with its surroundings replaced by fakes, and checks
 * parseAuthCallback on its own. ScriptedWebLogin hands the authorisation URL to the fixture's
 * webAnswer, which echoes the state back in a callback URL; the service then trades the code at
 * Endpoint, and its writes land in RecordingKeychain. Tests steer a run by changing the fixture's
 * flags and the Endpoint's fields before calling enroll. Coroutines run on main_, and work still
 * queued after that needs main_.poll().
 */
#include <gtest/gtest.h>

#include <boost/url/url_view.hpp>

#include "engine/async/test_main_executor.h"
#include "model/base64.h"
#include "model/tenant_slug.h"
#include "services/auth/auth_error.h"
#include "services/auth/auth_service.h"
#include "services/auth/lockout_state.h"
#include "services/auth/pin_hasher.h"
#include "services/auth/pkce.h"
#include "testing/failing_keychain.h"

namespace dz::services::auth {
namespace {

using Item = KeychainStore::Item;

// Success and failure share one variant, so a code where an error was expected fails the
// comparison, as does the reverse. The cases also show the order of the checks: an "error" with a
// value is reported even when the state is missing or is not "s". For repeated items the first one
// counts, so state=wrong&state=s is refused although the second would match.
TEST(AuthCallback, ParsesTheCodeOrFailsAsTheQuerySays) {
  using Outcome = std::variant<std::string, AuthError>;
  struct Case {
    std::optional<std::string> url;
    Outcome expected;
  };
  const std::string base = "dazoruacommerce://oauth/callback";
  const Case cases[] = {
      {base + "?code=c1&state=s", std::string("c1")},
      {base + "?state=s&code=c1&code=c2", std::string("c1")},
      {base + "?error=access_denied&error_description=denied%20by%20user&state=x",
       AuthError::network("denied by user")},
      {base + "?error=access_denied", AuthError::network("access_denied")},
      {base + "?error&code=c1&state=s", std::string("c1")},  // an error without value is ignored
      {base + "?code=c1&state=other", AuthError::decoding()},
      {base + "?code=c1", AuthError::decoding()},
      {base + "?code=c1&state", AuthError::decoding()},
      {base + "?code=c1&state=wrong&state=s", AuthError::decoding()},
      {base + "?State=s&code=c1", AuthError::decoding()},  // names match exactly
      {base + "?state=s", AuthError::decoding()},
      {base + "?state=s&code", AuthError::decoding()},
      {std::nullopt, AuthError::decoding()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url.value_or("<none>"));
    try {
      const auto code = parseAuthCallback(c.url, "s");
      EXPECT_EQ(Outcome(code), c.expected);
    } catch (const AuthError& error) {
      EXPECT_EQ(Outcome(error), c.expected);
    }
  }
}

// The callback's query is not a form: a "+" is a plus sign, only percent-escapes are decoded.
TEST(CallbackPlus, APlusInTheQueryStaysAPlus) {
  const std::string base = "dazoruacommerce://oauth/callback";
  struct Case {
    std::string url;
    std::string state;
    std::string code;
  };
  // In the second case %2B becomes "+", the bare "+" stays and %20 becomes a space, giving "a+b+c
  // d".
  const Case cases[] = {
      {base + "?code=ab+cd&state=s", "s", "ab+cd"},
      {base + "?code=a%2Bb+c%20d&state=s", "s", "a+b+c d"},
      {base + "?state=x+y&code=c1", "x+y", "c1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.url);
    EXPECT_EQ(parseAuthCallback(c.url, c.state), c.code);
  }
  // A state whose "+" became a space would no longer match.
  EXPECT_THROW(parseAuthCallback(base + "?state=x+y&code=c1", "x y"), AuthError);
  try {
    parseAuthCallback(base + "?error=denied&error_description=by+the+user", "s");
    ADD_FAILURE() << "no error";
  } catch (const AuthError& error) {
    EXPECT_EQ(error, AuthError::network("by+the+user"));
  }
}

// A keychain that records the service of every write, in order.
class RecordingKeychain : public dz::testing::FailingKeychain {
 public:
  // The write is noted after the base class returns, so one that throws is not recorded.
  void set(std::string_view service, std::string_view account, const Bytes& data) override {
    FailingKeychain::set(service, account, data);
    writes.emplace_back(service);
  }
  std::vector<std::string> writes;
};

// A login page that answers at once with what `answer` makes of the authorisation URL.
class ScriptedWebLogin : public platform::WebLoginSession {
 public:
  explicit ScriptedWebLogin(std::function<std::optional<platform::WebLoginResult>(
                                const boost::urls::url_view&)> answer)
      : answer_(std::move(answer)) {}
  // The completion runs before start returns, so the service has to cope with an answer that
  // arrives during the call. When answer_ gives nullopt, or the scheme is another one, start
  // returns false and the completion is not called.
  bool start(const std::string& url, const std::string& scheme, Completion completion) override {
    if (scheme != "dazoruacommerce") return false;
    auto result = answer_(boost::urls::url_view(url));
    if (!result) return false;
    completion(std::move(*result));
    return true;
  }

 private:
  std::function<std::optional<platform::WebLoginResult>(const boost::urls::url_view&)> answer_;
};

std::string idToken(const nlohmann::json& claims) {
  const std::string payload = claims.dump();
  return "e30." +
         model::base64UrlEncode(std::span(reinterpret_cast<const std::uint8_t*>(payload.data()),
                                          payload.size())) +
         ".sig";
}

// Each test gets a fresh keychain, preferences and endpoint, with the tenant "acme" already
// chosen; the client_id check depends on that slug. By default the login succeeds, the exchange
// returns "rt" and an id token for rep-1, and the user-info request fails.
class EnrollTest : public ::testing::Test {
 protected:
  class Endpoint : public TokenEndpoint {
   public:
    // Keeps the code and the verifier even when the exchange then fails, so a test can tell
    // whether the request was made at all.
    boost::asio::awaitable<TokenSet> exchange(std::string code, std::string verifier) override {
      exchanged = {code, verifier};
      if (error) throw *error;
      co_return answer;
    }
    boost::asio::awaitable<TokenSet> refresh(std::string) override {
      // The co_return after the throw makes this function a coroutine, so the error appears when
      // the result is awaited, not at the call.
      throw AuthError::notConfigured();
      co_return TokenSet{};
    }
    // An unset info stands for a refused request, which is why tests that leave it alone take the
    // name from the id token.
    boost::asio::awaitable<IdentityClaims> userinfo(std::string) override {
      if (!info) throw AuthError::server(401);
      co_return *info;
    }
    boost::asio::awaitable<void> revoke(std::string) override { co_return; }

    TokenSet answer{"at", "rt", idToken({{"sub", "rep-1"}, {"name", "Token Name"}}), 3600};
    std::optional<AuthError> error;
    std::optional<IdentityClaims> info;
    std::pair<std::string, std::string> exchanged;
  };

  EnrollTest() { preferences_->set(model::kTenantSlugKey, "acme"); }

  // The login factory captures the fixture, so a service must not start a login after the fixture
  // is gone. Services made in one test share the same keychain and preferences.
  std::shared_ptr<AuthService> makeService() {
    return AuthService::create(
        {main_.executor(), endpoint_, keychain_, preferences_, &endpoints_,
         [this](const platform::WebLoginAnchor&) {
           return std::make_unique<ScriptedWebLogin>(
               [this](const boost::urls::url_view& url) { return webAnswer(url); });
         },
         nullptr});
  }

  // Copies the URL, because the view points into a string owned by the caller of start. cancel is
  // looked at before startable, and the request's own state is echoed, since a callback with
  // another state is refused.
  std::optional<platform::WebLoginResult> webAnswer(const boost::urls::url_view& url) {
    authorizeUrl = std::string(url.buffer());
    if (cancel) return platform::WebLoginError{platform::WebLoginError::kCancelledCode, "closed"};
    if (!startable) return std::nullopt;
    const std::string state = (*url.params().find("state")).value;
    return "dazoruacommerce://oauth/callback?code=the-code&state=" + state;
  }

  // Catches AuthError only; an exception of another type leaves the helper and fails the test. The
  // final return just satisfies the signature once the failure has been recorded.
  AuthError failureOf(AuthService& service) {
    try {
      main_.run(service.enroll({}, "1234"));
    } catch (const AuthError& error) {
      return error;
    }
    ADD_FAILURE() << "enrolment succeeded";
    return AuthError::decoding();
  }

  engine::TestMainExecutor main_;
  std::shared_ptr<Endpoint> endpoint_ = std::make_shared<Endpoint>();
  std::shared_ptr<RecordingKeychain> keychain_ = std::make_shared<RecordingKeychain>();
  KeychainStore store_{keychain_};
  std::shared_ptr<platform::MemoryPreferences> preferences_ =
      std::make_shared<platform::MemoryPreferences>();
  model::PlatformEndpoints endpoints_{
      model::BackendConfiguration{"https://platform.example", "https://sync.example"}};
  std::string authorizeUrl;
  bool cancel = false;
  bool startable = true;
};

TEST_F(EnrollTest, EnrollStoresTheFourItemsInOrderAndReloadsTheRoster) {
  auto service = makeService();
  // rep-1 is marked expired first, so the empty set further down shows that enrolling clears the
  // mark, in memory and in the preferences.
  service->markExpired("rep-1");
  const EnrolledRep rep = main_.run(service->enroll({}, "1234"));
  EXPECT_EQ(rep.id, "rep-1");
  EXPECT_EQ(rep.name, "Token Name");

  // The authorisation request, its query items in this order.
  const boost::urls::url_view url(authorizeUrl);
  std::vector<std::string> names;
  for (const auto& param : url.params()) names.emplace_back(param.key);
  EXPECT_EQ(names, (std::vector<std::string>{"response_type", "client_id", "redirect_uri", "scope",
                                             "code_challenge", "code_challenge_method", "state"}));
  EXPECT_EQ(url.encoded_path(), "/oauth/authorize");
  EXPECT_EQ((*url.params().find("client_id")).value, "dazoru-commerce-ios-acme");
  EXPECT_EQ((*url.params().find("scope")).value, "openid offline_access profile");
  EXPECT_EQ((*url.params().find("redirect_uri")).value, "dazoruacommerce://oauth/callback");
  // The challenge sent to the login page must derive from the verifier sent to the token endpoint,
  // so this check ties the two requests together.
  EXPECT_EQ((*url.params().find("code_challenge")).value,
            makePKCEChallenge(endpoint_->exchanged.second));
  EXPECT_EQ(endpoint_->exchanged.first, "the-code");

  // The roster comes after the key reference, the refresh token and the PIN, so a rep is listed
  // only once those are stored.
  EXPECT_EQ(keychain_->writes,
            (std::vector<std::string>{"dazoru.commerce.seKeyRef", "dazoru.commerce.refreshToken",
                                      "dazoru.commerce.pin", "dazoru.commerce.roster",
                                      "dazoru.commerce.lockout"}));
  EXPECT_EQ(store_.loadRefreshToken("rep-1"), "rt");
  EXPECT_EQ(service->enrolledReps().get(), std::vector<EnrolledRep>{rep});
  EXPECT_TRUE(service->expiredRepIds()->empty());
  EXPECT_EQ(preferences_->get(kExpiredRepIdsKey), nlohmann::json::array());
  EXPECT_FALSE(service->unlockedRepId().get());
  EXPECT_FALSE(service->oauthState());
  // The login session may still be held when enroll returns; poll runs the queued work before the
  // check that it is gone.
  main_.poll();
  EXPECT_FALSE(service->hasAuthSession());
  EXPECT_EQ(service->unlock("rep-1", "1234", 0), (UnlockResult{UnlockResult::Unlocked{}}));
}

TEST_F(EnrollTest, EnrollMergesIdentityFromIdTokenAndUserInfo) {
  struct Case {
    std::optional<std::string> idToken;
    std::optional<IdentityClaims> info;
    std::variant<std::pair<std::string, std::string>, AuthError> expected;  // id and name
  };
  // With neither a usable id token nor user info there is no subject, so the result is the
  // decoding error, whether the token is malformed or absent.
  const Case cases[] = {
      // The user info's name wins; the id token's subject wins.
      {idToken({{"sub", "rep-1"}, {"name", "Token Name"}}),
       IdentityClaims{"other", "Info Name", std::nullopt},
       std::pair<std::string, std::string>{"rep-1", "Info Name"}},
      // A failing user-info request is no error with a usable id token.
      {idToken({{"sub", "rep-1"}, {"name", "Token Name"}}), std::nullopt,
       std::pair<std::string, std::string>{"rep-1", "Token Name"}},
      {std::nullopt, IdentityClaims{"rep-2", std::nullopt, "sami"},
       std::pair<std::string, std::string>{"rep-2", "sami"}},
      {"not-a-token", std::nullopt, AuthError::decoding()},
      {std::nullopt, std::nullopt, AuthError::decoding()},
  };
  for (const auto& c : cases) {
    endpoint_->answer.idToken = c.idToken;
    endpoint_->info = c.info;
    auto service = makeService();
    try {
      const auto rep = main_.run(service->enroll({}, "1234"));
      EXPECT_EQ(decltype(c.expected)(std::pair(rep.id, rep.name)), c.expected);
    } catch (const AuthError& error) {
      EXPECT_EQ(decltype(c.expected)(error), c.expected);
    }
  }
}

// The failures follow the order of the flow: the login is cancelled, it cannot start, the exchange
// fails, and the reply has no refresh token. Each switch is put back before the next step, so that
// a later failure is reached by way of steps that succeed.
TEST_F(EnrollTest, EnrollFailuresBeforeStoringLeaveNothing) {
  auto service = makeService();
  cancel = true;
  EXPECT_EQ(failureOf(*service), AuthError::userCancelled());
  EXPECT_FALSE(service->oauthState());
  main_.poll();
  EXPECT_FALSE(service->hasAuthSession());
  EXPECT_EQ(endpoint_->exchanged.first, "");

  cancel = false;
  startable = false;
  EXPECT_EQ(failureOf(*service), AuthError::network("could not start auth session"));
  EXPECT_FALSE(service->hasAuthSession());

  startable = true;
  endpoint_->error = AuthError::notConfigured();
  EXPECT_EQ(failureOf(*service), AuthError::notConfigured());
  endpoint_->error.reset();
  endpoint_->answer.refreshToken.reset();
  EXPECT_EQ(failureOf(*service), AuthError::noRefreshToken());
  EXPECT_EQ(keychain_->inner.size(), 0u);
}

TEST_F(EnrollTest, EnrollUndoesEveryItemWhenTheRosterCannotBeStored) {
  auto service = makeService();
  main_.run(service->enroll({}, "1234"));  // an earlier enrolment of the same rep goes too
  // Writes to the roster fail while those before it succeed, so there are items to undo.
  keychain_->failWritesTo = "dazoru.commerce.roster";
  try {
    main_.run(service->enroll({}, "1234"));
    ADD_FAILURE() << "enrolment succeeded";
  } catch (const KeychainError& error) {
    EXPECT_EQ(error, KeychainError::unexpectedStatus(-34));
  }
  EXPECT_EQ(keychain_->inner.size(), 0u);  // items and the device key
  // The roster was not reloaded: it still shows the earlier entry until the next reload.
  EXPECT_EQ(service->enrolledReps()->size(), 1u);
}

TEST_F(EnrollTest, EnrollAgainReplacesTheItemsAndResetsTheLockout) {
  auto service = makeService();
  main_.run(service->enroll({}, "1234"));
  // One wrong PIN gives the lockout something to reset.
  EXPECT_EQ(service->unlock("rep-1", "0000", 0), (UnlockResult{UnlockResult::WrongPin{4}}));
  endpoint_->answer.refreshToken = "rt-2";
  main_.run(service->enroll({}, "5678"));
  EXPECT_EQ(store_.loadRefreshToken("rep-1"), "rt-2");
  const auto lockout = store_.get(Item::lockout, "rep-1");
  // The stored JSON must equal a default LockoutState, so no trace of the wrong PIN is left.
  EXPECT_EQ(nlohmann::json::parse(lockout->begin(), lockout->end()).get<LockoutState>(),
            LockoutState{});
  EXPECT_EQ(service->unlock("rep-1", "5678", 0), (UnlockResult{UnlockResult::Unlocked{}}));
}

}  // namespace
}  // namespace dz::services::auth
