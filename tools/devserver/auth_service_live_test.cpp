#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "devserver/oauth_live_test_fixture.h"
#include "engine/async/test_main_executor.h"
#include "engine/http/http_session.h"
#include "model/endpoints.h"
#include "model/tenant_slug.h"
#include "platform/memory_keychain.h"
#include "platform/preferences.h"
#include "services/auth/auth_error.h"
#include "services/auth/auth_service.h"
#include "services/auth/http_session_transport.h"
#include "services/auth/http_token_endpoint.h"
#include "services/auth/token_requests.h"

namespace dz::devserver {
namespace {

using services::auth::AuthError;
using services::auth::UnlockResult;

// The login page as a person would use it: open the authorisation URL, choose the rep in the
// form, submit it, and hand back where the server redirects (the callback URL).
class DevServerWebLogin : public platform::WebLoginSession {
 public:
  DevServerWebLogin(boost::asio::any_io_executor executor,
                    std::shared_ptr<engine::http::HttpSession> http, std::string rep)
      : executor_(std::move(executor)), http_(std::move(http)), rep_(std::move(rep)) {}

  bool start(const std::string& url, const std::string&, Completion completion) override {
    boost::asio::co_spawn(executor_, follow(http_, url, rep_, std::move(completion)),
                          boost::asio::detached);
    return true;
  }

 private:
  static boost::asio::awaitable<void> follow(std::shared_ptr<engine::http::HttpSession> http,
                                             std::string url, std::string rep,
                                             Completion completion) {
    try {
      engine::http::HttpRequest get;
      get.url = url;
      const auto page = co_await http->send(get);
      if (page.response.status != 200) throw std::runtime_error("login page " + page.body);
      const boost::urls::url_view authorize(url);
      const auto query = [&](const char* name) {
        return std::string((*authorize.params().find(name)).value);
      };
      engine::http::HttpRequest post;
      post.method = "POST";
      boost::urls::url action(authorize);
      action.remove_query();
      post.url = std::string(action.buffer());
      post.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
      post.body = services::auth::formEncode({{"rep", rep},
                                              {"client_id", query("client_id")},
                                              {"redirect_uri", query("redirect_uri")},
                                              {"code_challenge", query("code_challenge")},
                                              {"state", query("state")}});
      const auto answer = co_await http->send(post);
      completion(answer.response.header("Location").value_or(""));
    } catch (const std::exception& error) {
      completion(platform::WebLoginError{2, error.what()});
    }
  }

  boost::asio::any_io_executor executor_;
  std::shared_ptr<engine::http::HttpSession> http_;
  std::string rep_;
};

class EnrollLive : public OAuthLiveTest {
 protected:
  std::shared_ptr<platform::MemoryKeychain> keychain_ = std::make_shared<platform::MemoryKeychain>();
  double clock_ = 1'800'000'000;
  std::shared_ptr<services::auth::AuthService> service_ = services::auth::AuthService::create(
      {main_.executor(), endpoint_, keychain_, preferences_, &endpoints_,
       [this](const platform::WebLoginAnchor&) {
         return std::make_unique<DevServerWebLogin>(main_.executor(), http_, kSami);
       },
       [this] { return clock_; }});
};

TEST_F(EnrollLive, EnrollUnlockAccessTokenRefreshAndReset) {
  const auto rep = main_.run(service_->enroll({}, "2468"));
  EXPECT_EQ(rep.id, kSami);
  EXPECT_EQ(rep.name, "سامي الحداد");
  ASSERT_EQ(service_->enrolledReps()->size(), 1u);

  EXPECT_EQ(service_->unlock(kSami, "1357", clock_), (UnlockResult{UnlockResult::WrongPin{4}}));
  ASSERT_EQ(service_->unlock(kSami, "2468", clock_), (UnlockResult{UnlockResult::Unlocked{}}));
  const auto enrolledToken = service_->sessionRefreshToken();

  const auto first = main_.run(service_->accessToken(kSami));
  ASSERT_TRUE(first);
  EXPECT_EQ(main_.run(endpoint_->userinfo(*first)).sub, kSami);
  EXPECT_EQ(main_.run(service_->accessToken(kSami)), first);  // cached

  clock_ += 3600;  // expired: refreshed, and the server rotates the refresh token
  const auto second = main_.run(service_->accessToken(kSami));
  ASSERT_TRUE(second);
  EXPECT_NE(second, first);
  EXPECT_NE(service_->sessionRefreshToken(), enrolledToken);

  EXPECT_TRUE(main_.run(service_->resetDevice()));
  // The revoked token is refused: the next refresh marks the rep expired.
  clock_ += 3600;
  try {
    main_.run(service_->accessToken(kSami));
    ADD_FAILURE() << "refresh after revocation succeeded";
  } catch (const AuthError& error) {
    EXPECT_EQ(error, AuthError::sessionExpired());
  }
  EXPECT_TRUE(service_->expiredRepIds()->contains(kSami));
}

}  // namespace
}  // namespace dz::devserver
