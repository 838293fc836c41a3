/*
 * Enrols reps through a browser login, unlocks them by PIN and hands out access tokens for the
 * unlocked rep. Enrolment stores the refresh token, PIN hash, roster entry and a fresh lockout
 * record in the keychain. Unlocking checks the PIN against them and loads the refresh token into
 * memory, which accessToken needs before it can refresh. The session fields are shared by these
 * coroutines and can change while one is suspended, so the refresh checks them again after its
 * request returns.
 */
#include "services/auth/auth_service.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <mutex>
#include <utility>

#include <boost/asio/async_result.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>
#include <nlohmann/json.hpp>

#include "engine/async/resumption.h"
#include "model/tenant_slug.h"
#include "model/unicode_text.h"
#include "services/auth/auth_error.h"
#include "services/auth/auth_log.h"
#include "services/auth/lockout_state.h"
#include "services/auth/pin_hasher.h"
#include "services/auth/pkce.h"
#include "services/auth/token_requests.h"

namespace dz::services::auth {
namespace {

using Item = KeychainStore::Item;
using Bytes = KeychainStore::Bytes;

template <typename T>
Bytes encodeJson(const T& value) {
  nlohmann::ordered_json json = value;
  const std::string text = json.dump();
  return {text.begin(), text.end()};
}

// A record that does not parse or does not convert to T reads as nullopt, which readItem's callers
// cannot tell from an absent one.
template <typename T>
std::optional<T> decodeJson(const Bytes& bytes) {
  try {
    return nlohmann::json::parse(bytes.begin(), bytes.end()).get<T>();
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  }
}

// The item decoded, nullopt when absent or undecodable; throws KeychainError when unreadable.
template <typename T>
std::optional<T> readItem(const KeychainStore& store, Item item, const std::string& repId) {
  const auto bytes = store.get(item, repId);
  if (!bytes) return std::nullopt;
  return decodeJson<T>(*bytes);
}

// The shortest lock, in seconds: the answer while a rep's lockout record cannot be kept.
constexpr double kShortestLock = 5;

// The lock a wrong PIN starts: none before the third in a row, then 5 s, 15 s and 300 s.
std::optional<double> lockSeconds(std::int64_t failures) {
  if (failures < 3) return std::nullopt;
  if (failures == 3) return 5;
  if (failures == 4) return 15;
  return 300;
}

const platform::Log& serviceLog() {
  static const platform::Log log("dazoru.platform.commerce", "AuthService");
  return log;
}

// The first query item named `name` that has a value; nullopt when the first has none or there
// is none. Only percent-escapes are decoded: a "+" stays a "+", as the login page meant it (the
// query is not a form, and codes and states may hold a raw "+").
std::optional<std::string> firstValue(const boost::urls::url_view& url, std::string_view name) {
  boost::urls::encoding_opts plusKept;
  plusKept.space_as_plus = false;
  for (const auto& param : url.params(plusKept)) {
    if (param.key != name) continue;
    if (!param.has_value) return std::nullopt;
    return std::string(param.value);
  }
  return std::nullopt;
}

}  // namespace

// Checks in a fixed order: a reported error first, then the state, and the code only once the
// state matches. For example, error=denied with error_description=No throws network("No"), and
// without the description it throws network("denied").
std::string parseAuthCallback(const std::optional<std::string>& url,
                              std::string_view expectedState) {
  if (!url) throw AuthError::decoding();
  boost::urls::url_view parsed;
  // A string that does not parse leaves the view empty, so no state is found and the decoding
  // error below is thrown.
  if (auto result = boost::urls::parse_uri_reference(*url)) parsed = *result;
  if (const auto error = firstValue(parsed, "error")) {
    throw AuthError::network(firstValue(parsed, "error_description").value_or(*error));
  }
  const auto state = firstValue(parsed, "state");
  if (!state || *state != expectedState) throw AuthError::decoding();
  auto code = firstValue(parsed, "code");
  if (!code) throw AuthError::decoding();
  return std::move(*code);
}

// The service has to be owned by a shared_ptr, because accessToken and authorize call
// weak_from_this. The roster and the expired ids are loaded before the caller receives it, and
// stored entries that are not strings are skipped.
std::shared_ptr<AuthService> AuthService::create(Dependencies dependencies) {
  std::shared_ptr<AuthService> service(new AuthService(std::move(dependencies)));
  service->reloadRoster();
  std::set<std::string> expired;
  if (const auto stored = service->deps_.preferences->get(kExpiredRepIdsKey);
      stored && stored->is_array()) {
    for (const auto& id : *stored) {
      if (id.is_string()) expired.insert(id.get<std::string>());
    }
  }
  service->expiredRepIds_.set(std::move(expired));
  return service;
}

AuthService::AuthService(Dependencies dependencies)
    : deps_(std::move(dependencies)), keychain_(deps_.keychain) {}

// Seconds since the system clock's epoch, unless deps_.now replaces it. A replacement must also
// count in seconds, since expiresIn and the 60-second margin are added to and compared with it.
double AuthService::now() const {
  if (deps_.now) return deps_.now();
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Rebuilds the whole roster from the keychain and publishes it with a single set. If the ids
// cannot be listed, the roster becomes empty.
void AuthService::reloadRoster() {
  std::vector<EnrolledRep> reps;
  std::vector<std::string> ids;
  try {
    ids = keychain_.list(Item::roster);
  } catch (const KeychainError&) {
    ids.clear();
  }
  for (const auto& id : ids) {
    try {
      if (auto rep = readItem<EnrolledRep>(keychain_, Item::roster, id)) {
        reps.push_back(std::move(*rep));
      }
    } catch (const KeychainError&) {
      // An unreadable entry is left out; the others still show.
    }
  }
  // Stable, so reps whose names compare equal stay in the order the keychain listed them.
  std::stable_sort(reps.begin(), reps.end(), [](const EnrolledRep& a, const EnrolledRep& b) {
    return model::canonicalLess(a.name, b.name);
  });
  enrolledReps_.set(std::move(reps));
}

// Works through the held lock, the stored lock, the PIN record, the PIN itself and finally the
// refresh token, and stops at the first that fails. The PIN is not hashed or compared while a lock
// runs, so attempts during a lock are not counted. The now parameter hides the method of that name
// and must use the same clock from call to call, as lock ends are stored as absolute times.
UnlockResult AuthService::unlock(const std::string& repId, std::string_view pin, double now) {
  // A lock kept in memory because its record could not be written is met first.
  const auto held = heldLockouts_.find(repId);
  std::optional<LockoutState> heldLockout;
  if (held != heldLockouts_.end()) heldLockout = held->second;
  if (heldLockout && heldLockout->lockedUntil && now < *heldLockout->lockedUntil) {
    return {UnlockResult::Locked{*heldLockout->lockedUntil - now}};
  }

  LockoutState lockout;
  try {
    lockout = readItem<LockoutState>(keychain_, Item::lockout, repId).value_or(LockoutState{});
  } catch (const KeychainError&) {
    // Fail closed: a record that cannot be read may hold a running lock and a count of earlier
    // guesses. No PIN is checked and nothing is written over it until it can be read again.
    return {UnlockResult::Locked{kShortestLock}};
  }
  // The count kept in memory goes on from where the unwritable record stopped.
  if (heldLockout) {
    // The higher count and the later lock end win, each on its own. A held record with 4 failures
    // locked until 115 and a stored one with 2 failures and no lock combine to 4 failures locked
    // until 115.
    if (heldLockout->failures > lockout.failures) lockout.failures = heldLockout->failures;
    if (heldLockout->lockedUntil &&
        (!lockout.lockedUntil || *heldLockout->lockedUntil > *lockout.lockedUntil)) {
      lockout.lockedUntil = heldLockout->lockedUntil;
    }
  }
  if (lockout.lockedUntil && now < *lockout.lockedUntil) {
    return {UnlockResult::Locked{*lockout.lockedUntil - now}};
  }

  std::optional<PinHasher::Stored> record;
  try {
    record = readItem<PinHasher::Stored>(keychain_, Item::pin, repId);
  } catch (const KeychainError&) {
    record.reset();
  }
  // A missing, undecodable or unreadable PIN record ends here, without counting a failure.
  if (!record) return {UnlockResult::NotEnrolled{}};

  if (!PinHasher::verifyPin(pin, *record)) {
    const std::int64_t failures = lockout.failures + 1;
    const auto lock = lockSeconds(failures);
    // A fourth wrong PIN at time 100 stores 4 failures and a lock until 115.
    const LockoutState next{failures, lock ? std::optional<double>(now + *lock) : std::nullopt};
    bool written = false;
    try {
      keychain_.set(encodeJson(next), Item::lockout, repId);
      written = true;
    } catch (const std::exception&) {
      written = false;
    }
    if (!written) {
      // Without a stored count every attempt would start again from nothing: keep the count in
      // memory and lock PIN entry for at least the shortest lock, longer where the schedule says.
      const double seconds = std::max(lock.value_or(kShortestLock), kShortestLock);
      // Replaces any earlier held record, and the next call to unlock merges it with whatever the
      // keychain returns.
      heldLockouts_[repId] = LockoutState{failures, now + seconds};
      return {UnlockResult::Locked{seconds}};
    }
    // The stored record now carries the full count, so the copy in memory is no longer needed.
    heldLockouts_.erase(repId);
    // The third and fourth failures also start locks, of 5 and 15 seconds, but are answered as
    // WrongPin with 2 and 1 tries left, and the next call meets the lock. From the fifth on the
    // answer is Locked. lockedUntil has a value here because lockSeconds gives one from three
    // failures up.
    if (failures >= 5) return {UnlockResult::Locked{*next.lockedUntil - now}};
    return {UnlockResult::WrongPin{static_cast<int>(std::max<std::int64_t>(5 - failures, 0))}};
  }

  // A correct PIN ends the run of failures both in memory and in the keychain.
  heldLockouts_.erase(repId);
  try {
    keychain_.set(encodeJson(LockoutState{}), Item::lockout, repId);
  } catch (const KeychainError&) {
    // The PIN was right; a stale count only shortens the next run of guesses.
  }
  std::optional<std::string> token;
  try {
    token = keychain_.loadRefreshToken(repId);
  } catch (const KeychainError&) {
    sessionRefreshToken_.reset();
    serviceLog().error("refresh-token unwrap failed on unlock");
    return {UnlockResult::NotEnrolled{}};
  }
  // A correct PIN is not enough: without a refresh token no session can start, so the rep is
  // reported as not enrolled.
  if (!token) {
    sessionRefreshToken_.reset();
    return {UnlockResult::NotEnrolled{}};
  }
  // The token is set before the id, so code that sees the new unlocked rep also finds the token in
  // place.
  sessionRefreshToken_ = std::move(token);
  unlockedRepId_.set(repId);
  return {UnlockResult::Unlocked{}};
}

// Ends the session in memory only and leaves the keychain as it is. A refresh already running is
// not cancelled; it finds the id cleared when its request returns and yields nullopt.
void AuthService::lock() {
  unlockedRepId_.set(std::nullopt);
  sessionRefreshToken_.reset();
  cachedAccessToken_.reset();
  cachedAccessTokenRepId_.reset();
  accessTokenExpiry_.reset();
}

// Gives nullopt unless this rep is the unlocked one. Otherwise it returns the cached token, joins
// a refresh already running or starts one, so overlapping calls share a single request.
boost::asio::awaitable<std::optional<std::string>> AuthService::accessToken(std::string repId) {
  if (unlockedRepId_.get() != repId) co_return std::nullopt;
  if (!sessionRefreshToken_) co_return std::nullopt;
  // The cached token must belong to this rep, since unlocking another rep does not clear the
  // cache. It must also have more than 60 seconds left: one expiring at 1000 is still returned at
  // 939 but refreshed at 940.
  if (cachedAccessTokenRepId_ == repId && cachedAccessToken_ && accessTokenExpiry_ &&
      *accessTokenExpiry_ - now() > 60) {
    co_return cachedAccessToken_;
  }
  if (refreshInFlight_) {
    // Copied because the caller that started the refresh resets the member once it ends.
    const auto running = *refreshInFlight_;
    co_return co_await running.join();
  }
  // The task holds only a weak pointer until it starts, and then keeps the service alive for the
  // length of the refresh.
  std::weak_ptr<AuthService> weak = weak_from_this();
  auto task = engine::spawnTask(
      deps_.mainExecutor,
      [weak, repId]() -> boost::asio::awaitable<std::optional<std::string>> {
        auto service = weak.lock();
        if (!service) co_return std::nullopt;
        co_return co_await service->performRefresh(repId);
      });
  refreshInFlight_ = task;
  // The failure is kept aside so that the in-flight task is cleared on both paths before
  // rethrowing. Otherwise later calls would keep joining the failed task.
  std::exception_ptr failure;
  std::optional<std::string> token;
  try {
    token = co_await task.join();
  } catch (...) {
    failure = std::current_exception();
  }
  refreshInFlight_.reset();
  if (failure) std::rethrow_exception(failure);
  co_return token;
}

// Runs as a task of its own, so it checks again that the rep is still unlocked. It works on a copy
// of the token, which lock() may clear during the request.
boost::asio::awaitable<std::optional<std::string>> AuthService::performRefresh(std::string repId) {
  if (unlockedRepId_.get() != repId) co_return std::nullopt;
  const auto token = sessionRefreshToken_;
  // The marker stands in place of a real refresh token and is never sent to the endpoint.
  if (!token || *token == kLocalOnlyMarker) co_return std::nullopt;
  TokenSet tokens;
  try {
    tokens = co_await deps_.endpoint->refresh(*token);
  } catch (const AuthError& error) {
    // Only a refused grant marks the rep as expired. Other errors, such as a lost connection, pass
    // through and leave the mark alone.
    if (error.kind() != AuthError::Kind::sessionExpired) throw;
    markExpired(repId);
    throw;
  }
  const bool rotated = tokens.refreshToken && *tokens.refreshToken != *token;
  // Stored before the check for a locked session, so a replacement token reaches the keychain even
  // if the rep locked during the request. If storing throws, the session fields stay unchanged.
  if (rotated) keychain_.storeRefreshToken(*tokens.refreshToken, repId);
  if (unlockedRepId_.get() != repId || !sessionRefreshToken_) co_return std::nullopt;
  if (rotated) sessionRefreshToken_ = tokens.refreshToken;
  cachedAccessToken_ = tokens.accessToken;
  cachedAccessTokenRepId_ = repId;
  // The server gives a lifetime, which is turned into a point in time here. With expiresIn 3600
  // the token is reused for just under 3540 seconds.
  accessTokenExpiry_ = now() + tokens.expiresIn;
  co_return tokens.accessToken;
}

// Returns early for an id already in the set, so repeated refusals do not write the preferences
// again.
void AuthService::markExpired(const std::string& repId) {
  if (expiredRepIds_->contains(repId)) return;
  auto ids = expiredRepIds_.get();
  ids.insert(repId);
  expiredRepIds_.set(std::move(ids));
  writeExpired();
}

// The counterpart of markExpired, called once a new enrolment has been stored.
void AuthService::clearExpired(const std::string& repId) {
  if (!expiredRepIds_->contains(repId)) return;
  auto ids = expiredRepIds_.get();
  ids.erase(repId);
  expiredRepIds_.set(std::move(ids));
  writeExpired();
}

void AuthService::writeExpired() {
  try {
    // The set is written as a JSON array of strings, the form create reads back.
    deps_.preferences->set(kExpiredRepIdsKey, nlohmann::json(expiredRepIds_.get()));
  } catch (const std::exception&) {
    // The set in memory stays right; it is written again with the next change.
  }
}

// True only when the endpoint accepted the call. The result is false both for a failed request and
// when there is no token to send, so a caller that must tell these apart has to look at the token
// first, as resetDevice does.
boost::asio::awaitable<bool> AuthService::revokeRefreshToken(std::string repId) {
  std::optional<std::string> token;
  // The session's token is preferred for the unlocked rep, which avoids a keychain read.
  if (unlockedRepId_.get() == repId && sessionRefreshToken_) {
    token = sessionRefreshToken_;
  } else {
    try {
      token = keychain_.loadRefreshToken(repId);
    } catch (const KeychainError&) {
      co_return false;
    }
  }
  if (!token || *token == kLocalOnlyMarker) co_return false;
  try {
    co_await deps_.endpoint->revoke(*token);
  } catch (const std::exception&) {
    serviceLog().error("device revoke failed (continuing local wipe)");
    co_return false;
  }
  co_return true;
}

boost::asio::awaitable<bool> AuthService::resetDevice() {
  std::vector<std::string> ids;
  // Ids are gathered from four kinds of item, so a rep whose roster entry is missing is still
  // found through its token, PIN or lockout record. The search before each insert keeps a rep from
  // being handled twice.
  for (const Item item : {Item::roster, Item::refreshToken, Item::pin, Item::lockout}) {
    std::vector<std::string> listed;
    try {
      listed = keychain_.list(item);
    } catch (const KeychainError&) {
      continue;
    }
    for (auto& id : listed) {
      if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(std::move(id));
    }
  }
  bool allRevoked = true;
  for (const auto& id : ids) {
    std::optional<std::string> token;
    try {
      token = keychain_.loadRefreshToken(id);
    } catch (const KeychainError&) {
      continue;
    }
    // A rep with no token on the server's side has nothing to revoke and must not turn the result
    // false.
    if (!token || *token == kLocalOnlyMarker) continue;
    if (!co_await revokeRefreshToken(id)) allRevoked = false;
  }
  co_return allRevoked;
}

// ---- Enrolment ----

boost::asio::awaitable<EnrolledRep> AuthService::enroll(platform::WebLoginAnchor anchor,
                                                        std::string pin) {
  // The login page receives only the challenge derived from this verifier. The verifier itself
  // goes to the token endpoint with the code, so the same value must be used in both steps.
  const std::string verifier = makePKCEVerifier(32);
  const std::string code = co_await authorize(makePKCEChallenge(verifier), anchor);
  const TokenSet tokens = co_await deps_.endpoint->exchange(code, verifier);
  // Checked before anything is stored, so this failure leaves the keychain untouched.
  if (!tokens.refreshToken) throw AuthError::noRefreshToken();

  std::optional<IdentityClaims> claims;
  if (tokens.idToken) claims = idTokenClaims(*tokens.idToken);
  std::optional<IdentityClaims> info;
  try {
    info = co_await deps_.endpoint->userinfo(tokens.accessToken);
  } catch (const std::exception&) {
    info.reset();  // the id token may still say who the rep is
  }
  if (!claims && !info) throw AuthError::decoding();
  // The id token decides who the rep is when its claims are present. The display fields work the
  // other way round: pick takes each from userinfo first and falls back to the claims, so a name
  // and a username may come from different sources.
  const std::string subject = claims ? claims->sub : info->sub;
  const auto pick = [&](auto field) -> std::optional<std::string> {
    if (info && (*info).*field) return (*info).*field;
    return claims ? (*claims).*field : std::nullopt;
  };
  const EnrolledRep rep = makeEnrolledRep(subject, pick(&IdentityClaims::name),
                                          pick(&IdentityClaims::preferred_username));
  // The order matters: if storing throws, the expired mark and the published roster stay as they
  // were, and the roster can only be reloaded once the new entry is in the keychain.
  persistEnrolment(rep, *tokens.refreshToken, pin);
  clearExpired(rep.id);
  reloadRoster();
  co_return rep;
}

// Writes four items that only work together. If any write or the hashing throws, it deletes all
// four kinds, including those not yet written, then the rep's key, and rethrows the first error.
void AuthService::persistEnrolment(const EnrolledRep& rep, const std::string& refreshToken,
                                   std::string_view pin) {
  try {
    keychain_.storeRefreshToken(refreshToken, rep.id);
    keychain_.set(encodeJson(PinHasher::hashPin(pin, PinHasher::kIterations)), Item::pin, rep.id);
    keychain_.set(encodeJson(rep), Item::roster, rep.id);
    // A fresh record gives the new PIN a count of zero, whatever lockout was stored before.
    keychain_.set(encodeJson(LockoutState{}), Item::lockout, rep.id);
  } catch (...) {
    for (const Item item : {Item::refreshToken, Item::pin, Item::lockout, Item::roster}) {
      try {
        keychain_.deleteItem(item, rep.id);
      } catch (const KeychainError&) {
        // Undo goes on with the other items; the storing error is the one reported.
      }
    }
    keychain_.deleteSecureEnclaveKey(rep.id);
    throw;
  }
}

boost::asio::awaitable<std::string> AuthService::authorize(std::string challenge,
                                                           platform::WebLoginAnchor anchor) {
  // Made anew for each login and sent with the request; parseAuthCallback accepts only a callback
  // that returns the same value.
  const std::string state = makePKCEVerifier(16);
  oauthState_ = state;

  boost::urls::url url = deps_.endpoints->authorizeURL();
  url.remove_query();
  // params writes through to url, and append percent-encodes the values, so they are passed raw.
  // Any query the configured address had was removed just before.
  auto params = url.params();
  params.append({"response_type", "code"});
  params.append({"client_id", deps_.endpoints->oauthClientId(model::tenantSlug(*deps_.preferences))});
  params.append({"redirect_uri", kRedirectURI});
  params.append({"scope", "openid offline_access profile"});
  params.append({"code_challenge", challenge});
  params.append({"code_challenge_method", "S256"});
  params.append({"state", state});

  // The session's completion may come on any thread and must resume this coroutine once.
  struct Waiter {
    std::mutex mutex;
    engine::detail::Resumption<platform::WebLoginResult> resumption;
  };
  // Shared with the completion callback, so the mutex and the resumption outlive this coroutine's
  // frame if the callback is kept longer.
  auto waiter = std::make_shared<Waiter>();
  bool started = false;
  auto suspend = [&](auto handler) {
    // The resumption is in place before the session starts, because start may complete at once.
    waiter->resumption = engine::detail::Resumption<platform::WebLoginResult>(std::move(handler));
    authSession_ = deps_.webLogin(anchor);
    started = authSession_ &&
              authSession_->start(std::string(url.buffer()), std::string(kCallbackScheme),
                                  [waiter](platform::WebLoginResult result) {
                                    std::lock_guard guard(waiter->mutex);
                                    // A completion that arrives when no resumption is set is
                                    // ignored.
                                    if (waiter->resumption) {
                                      waiter->resumption.resume(std::move(result));
                                    }
                                  });
    if (!started) {
      authSession_.reset();
      std::lock_guard guard(waiter->mutex);
      // Without a started session no completion can be relied on, so the coroutine is resumed
      // here. The code -1 is not what identifies this case: the started flag is checked first
      // below.
      waiter->resumption.resume(
          platform::WebLoginError{-1, "could not start auth session"});
    }
  };
  platform::WebLoginResult result =
      co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                           void(platform::WebLoginResult)>(
          std::move(suspend), boost::asio::use_awaitable);
  oauthState_.reset();
  if (started) {
    std::weak_ptr<AuthService> weak = weak_from_this();
    // The session is released in a later step on the main executor rather than here, where its own
    // completion may still be on the stack. The weak pointer keeps this step from prolonging the
    // service's life.
    boost::asio::post(deps_.mainExecutor, [weak] {
      if (auto service = weak.lock()) service->authSession_.reset();
    });
  }
  if (const auto* error = std::get_if<platform::WebLoginError>(&result)) {
    if (!started) throw AuthError::network("could not start auth session");
    if (error->code == platform::WebLoginError::kCancelledCode) throw AuthError::userCancelled();
    throw AuthError::network(error->description);
  }
  // Compares against the local state, since oauthState_ has already been cleared.
  co_return parseAuthCallback(std::get<std::string>(result), state);
}

}  // namespace dz::services::auth
