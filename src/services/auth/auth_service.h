#pragma once
// AuthService: the device's one sign-in object. Several reps share a device; each is enrolled
// once (OAuth authorisation code with PKCE in an ephemeral web session) and from then on opens
// the app with a PIN. The service keeps the roster of enrolled reps, which rep is unlocked, that
// rep's refresh token in memory while unlocked, a cached access token (one refresh at a time,
// shared by every caller), the reps whose session the server ended, and revokes every stored
// refresh token when the device is reset.
//
// Everything runs on the main executor given at creation: no locks. Create it with create();
// the refresh and web-session tasks hold it weakly.
//
// Logged (category "AuthService", error level): "refresh-token unwrap failed on unlock" and
// "device revoke failed (continuing local wipe)".
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/async/published.h"
#include "engine/async/task_handle.h"
#include "model/endpoints.h"
#include "platform/keychain.h"
#include "platform/preferences.h"
#include "platform/web_login_session.h"
#include "services/auth/enrolled_rep.h"
#include "services/auth/keychain_store.h"
#include "services/auth/lockout_state.h"
#include "services/auth/token_endpoint.h"

namespace dz::services::auth {

// A refresh token with this exact value marks a session without a platform account: it is never
// refreshed or revoked.
inline constexpr std::string_view kLocalOnlyMarker = "LOCAL_ONLY_MODE";
// The preference key of the expired rep ids (an array of texts).
inline constexpr const char* kExpiredRepIdsKey = "dazoruCommerce.expiredRepIds";
// The URL scheme the login page redirects to when it is done.
inline constexpr std::string_view kCallbackScheme = "dazoruacommerce";

// The answer of unlock.
struct UnlockResult {
  struct Unlocked {
    friend bool operator==(const Unlocked&, const Unlocked&) = default;
  };
  struct WrongPin {
    int attemptsLeft = 0;  // never below 0
    friend bool operator==(const WrongPin&, const WrongPin&) = default;
  };
  struct Locked {
    double retryAfter = 0;  // seconds
    friend bool operator==(const Locked&, const Locked&) = default;
  };
  struct NotEnrolled {
    friend bool operator==(const NotEnrolled&, const NotEnrolled&) = default;
  };
  std::variant<Unlocked, WrongPin, Locked, NotEnrolled> value;

  friend bool operator==(const UnlockResult&, const UnlockResult&) = default;
};

// The code of a login callback URL whose state is `expectedState`. Throws AuthError: network for
// an "error" answer (its "error_description", else the error), decoding for no URL, a missing or
// different state or a missing code. The first item of each name counts; names match exactly.
std::string parseAuthCallback(const std::optional<std::string>& url,
                              std::string_view expectedState);

class AuthService : public std::enable_shared_from_this<AuthService> {
 public:
  struct Dependencies {
    boost::asio::any_io_executor mainExecutor;
    std::shared_ptr<TokenEndpoint> endpoint;
    std::shared_ptr<platform::Keychain> keychain;
    std::shared_ptr<platform::Preferences> preferences;  // expired ids; the tenant slug
    const model::PlatformEndpoints* endpoints = nullptr;  // the authorisation URL and client id
    platform::WebLoginSessionFactory webLogin;
    std::function<double()> now;  // seconds since 1970; the system clock when empty
  };

  // Reloads the roster and reads the expired ids from the preferences.
  static std::shared_ptr<AuthService> create(Dependencies dependencies);

  AuthService(const AuthService&) = delete;
  AuthService& operator=(const AuthService&) = delete;

  // Sorted by name (Unicode scalar values after canonical normalisation).
  const engine::Published<std::vector<EnrolledRep>>& enrolledReps() const { return enrolledReps_; }
  const engine::Published<std::optional<std::string>>& unlockedRepId() const {
    return unlockedRepId_;
  }
  engine::Published<std::set<std::string>>& expiredRepIds() { return expiredRepIds_; }
  const std::optional<std::string>& sessionRefreshToken() const { return sessionRefreshToken_; }

  // Rebuilds the roster from the keychain; unreadable entries are left out. Never fails.
  void reloadRoster();

  // Checks the rep's PIN at `now` (seconds since 1970), with the growing lockout: 5 s after the
  // third wrong PIN in a row, 15 s after the fourth, 300 s after each further one. Never fails.
  // No failure of the keychain allows more guesses: while the lockout record cannot be read no
  // PIN is checked (locked, 5 s); when it cannot be written the count and the lock (at least
  // 5 s, growing as above) are kept in memory until a record is written or a right PIN comes.
  UnlockResult unlock(const std::string& repId, std::string_view pin, double now);

  // Forgets the unlocked rep and its tokens. A refresh under way then yields nothing.
  void lock();

  // An access token for the unlocked rep: the cached one while more than 60 s of it remain,
  // otherwise one refresh shared by every caller. Nullopt when the rep is not unlocked, has no
  // session token or only the local-only marker, or was locked during the refresh. Throws the
  // refresh's AuthError (sessionExpired marks the rep expired) or a KeychainError.
  boost::asio::awaitable<std::optional<std::string>> accessToken(std::string repId);

  // Revokes at the server the refresh token of every rep with anything stored, one after another.
  // True when every attempted revocation went through. Changes nothing on the device.
  boost::asio::awaitable<bool> resetDevice();

  // Signs a rep in at the login page over `anchor`, exchanges the code, and stores the rep's
  // refresh token, PIN record, roster entry and a fresh lockout record; on a storing failure
  // everything of the rep is removed again. Reloads the roster; does not unlock. Throws AuthError
  // or KeychainError.
  boost::asio::awaitable<EnrolledRep> enroll(platform::WebLoginAnchor anchor, std::string pin);

  // The state of the login in progress, for observers and tests.
  const std::optional<std::string>& oauthState() const { return oauthState_; }
  bool hasAuthSession() const { return authSession_ != nullptr; }

  void markExpired(const std::string& repId);
  void clearExpired(const std::string& repId);

 private:
  explicit AuthService(Dependencies dependencies);

  boost::asio::awaitable<std::optional<std::string>> performRefresh(std::string repId);
  boost::asio::awaitable<bool> revokeRefreshToken(std::string repId);
  boost::asio::awaitable<std::string> authorize(std::string challenge,
                                                platform::WebLoginAnchor anchor);
  void persistEnrolment(const EnrolledRep& rep, const std::string& refreshToken,
                        std::string_view pin);
  void writeExpired();
  double now() const;

  Dependencies deps_;
  KeychainStore keychain_;
  engine::Published<std::vector<EnrolledRep>> enrolledReps_;
  engine::Published<std::optional<std::string>> unlockedRepId_;
  engine::Published<std::set<std::string>> expiredRepIds_;
  std::unique_ptr<platform::WebLoginSession> authSession_;
  std::optional<std::string> oauthState_;
  std::optional<std::string> sessionRefreshToken_;
  std::optional<std::string> cachedAccessToken_;
  std::optional<std::string> cachedAccessTokenRepId_;
  std::optional<double> accessTokenExpiry_;
  std::optional<engine::TaskHandle<std::optional<std::string>>> refreshInFlight_;
  // Per rep, the lockout whose record could not be written; dropped once one is written.
  std::map<std::string, LockoutState> heldLockouts_;
};

}  // namespace dz::services::auth
