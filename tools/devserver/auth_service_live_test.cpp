/*
 * Takes one AuthService through enrolment, unlocking, token refresh and device reset against the
 * development server. The fixture gives it a keychain in memory, a web login that signs in as
 * kSami and a clock the test moves by hand, so tokens expire without waiting. The steps build on
 * each other: unlocking needs the enrolled rep, and the last refresh must come after the reset,
 * because its refusal is what shows that the server revoked the token.
 */
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/url/url.hpp>
#include <boost/url/url_view.hpp>

#include "devserver/dev_server_web_login.h"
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

// service_ is declared last because its initializer reads the keychain, and its callbacks read
// clock_ and http_ through `this`.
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
  // Kept to compare after the refresh, which must replace it.
  const auto enrolledToken = service_->sessionRefreshToken();

  const auto first = main_.run(service_->accessToken(kSami));
  ASSERT_TRUE(first);
  // Asks the server whom the token belongs to, so a token that merely exists is not enough.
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
    // Without this the test would pass when nothing is thrown.
    ADD_FAILURE() << "refresh after revocation succeeded";
  } catch (const AuthError& error) {
    EXPECT_EQ(error, AuthError::sessionExpired());
  }
  EXPECT_TRUE(service_->expiredRepIds()->contains(kSami));
}

}  // namespace
}  // namespace dz::devserver
