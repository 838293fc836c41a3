#include "services/auth/auth_service.h"

#include <gtest/gtest.h>

#include <functional>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/async/test_main_executor.h"
#include "platform/log_capture.h"
#include "services/auth/auth_error.h"
#include "services/auth/lockout_state.h"
#include "services/auth/pin_hasher.h"
#include "testing/failing_keychain.h"

namespace dz::services::auth {
namespace {

using Item = KeychainStore::Item;
using Bytes = KeychainStore::Bytes;

// A token endpoint that answers from a script and counts its calls. Each refresh yields to the
// executor a few times before answering, so callers that arrive meanwhile can join it.
class ScriptedEndpoint : public TokenEndpoint {
 public:
  boost::asio::awaitable<TokenSet> exchange(std::string, std::string) override {
    ++exchanges;
    if (exchangeError) throw *exchangeError;
    co_return exchangeAnswer;
  }
  boost::asio::awaitable<TokenSet> refresh(std::string token) override {
    refreshedWith.push_back(token);
    for (int i = 0; i < 3; ++i) {
      co_await boost::asio::post(co_await boost::asio::this_coro::executor,
                                 boost::asio::use_awaitable);
    }
    if (duringRefresh) duringRefresh();
    if (refreshError) throw *refreshError;
    TokenSet answer = refreshAnswer;
    answer.accessToken += std::to_string(refreshedWith.size());
    co_return answer;
  }
  boost::asio::awaitable<IdentityClaims> userinfo(std::string) override {
    if (!userinfoAnswer) throw AuthError::server(401);
    co_return *userinfoAnswer;
  }
  boost::asio::awaitable<void> revoke(std::string token) override {
    revoked.push_back(token);
    if (token == failRevokeOf) throw AuthError::network("down");
    co_return;
  }

  TokenSet exchangeAnswer;
  std::optional<AuthError> exchangeError;
  std::optional<IdentityClaims> userinfoAnswer;
  int exchanges = 0;
  TokenSet refreshAnswer{"access-", std::nullopt, std::nullopt, 3600};
  std::optional<AuthError> refreshError;
  std::function<void()> duringRefresh;
  std::vector<std::string> refreshedWith;
  std::vector<std::string> revoked;
  std::string failRevokeOf;
};

class AuthServiceTest : public ::testing::Test {
 protected:
  std::shared_ptr<AuthService> makeService() {
    return AuthService::create({main_.executor(), endpoint_, keychain_, preferences_, nullptr,
                                nullptr, [this] { return clock_; }});
  }

  Bytes json(const nlohmann::ordered_json& value) {
    const std::string text = value.dump();
    return {text.begin(), text.end()};
  }

  // Stores a PIN record (one iteration keeps the tests fast), a refresh token and a roster entry.
  void enrolDirectly(const std::string& repId, const std::string& pin,
                     const std::string& refreshToken, const std::string& name = "rep") {
    store_.set(json(PinHasher::hashPin(pin, 1)), Item::pin, repId);
    store_.storeRefreshToken(refreshToken, repId);
    store_.set(json(makeEnrolledRep(repId, name, std::nullopt)), Item::roster, repId);
  }

  std::optional<LockoutState> lockoutOf(const std::string& repId) {
    const auto bytes = store_.get(Item::lockout, repId);
    if (!bytes) return std::nullopt;
    return nlohmann::json::parse(bytes->begin(), bytes->end()).get<LockoutState>();
  }

  std::optional<std::string> token(AuthService& service, const std::string& repId) {
    return main_.run(service.accessToken(repId));
  }

  engine::TestMainExecutor main_;
  std::shared_ptr<ScriptedEndpoint> endpoint_ = std::make_shared<ScriptedEndpoint>();
  std::shared_ptr<dz::testing::FailingKeychain> keychain_ =
      std::make_shared<dz::testing::FailingKeychain>();
  KeychainStore store_{keychain_};
  std::shared_ptr<platform::MemoryPreferences> preferences_ =
      std::make_shared<platform::MemoryPreferences>();
  double clock_ = 1'800'000'000;
};

using Unlocked = UnlockResult::Unlocked;
using WrongPin = UnlockResult::WrongPin;
using Locked = UnlockResult::Locked;
using NotEnrolled = UnlockResult::NotEnrolled;

TEST_F(AuthServiceTest, RosterIsSortedByNameAndSkipsUndecodableEntries) {
  enrolDirectly("b", "1111", "rt-b", "Badr");
  enrolDirectly("a", "1111", "rt-a", "Amal");
  enrolDirectly("c", "1111", "rt-c", "Caro");
  // Precomposed and decomposed "é" are the same name; "É..." sorts after ASCII letters.
  enrolDirectly("e", "1111", "rt-e", "\xC3\x89lie");
  auto broken = nlohmann::ordered_json(makeEnrolledRep("x", "Xavier", std::nullopt));
  broken.erase("initial");
  store_.set(json(broken), Item::roster, "x");

  auto service = makeService();
  std::vector<std::string> names;
  for (const auto& rep : service->enrolledReps().get()) names.push_back(rep.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Amal", "Badr", "Caro", "\xC3\x89lie"}));

  keychain_->failAll = true;
  service->reloadRoster();
  EXPECT_TRUE(service->enrolledReps()->empty());
}

TEST_F(AuthServiceTest, AuthUnlockWrongPinsCountDownThenLockWithGrowingDurations) {
  enrolDirectly("r", "1234", "rt");
  auto service = makeService();
  double now = 1000;
  // 4, 3, 2, 1 attempts left; the third and fourth start locks of 5 and 15 s.
  EXPECT_EQ(service->unlock("r", "0000", now), (UnlockResult{WrongPin{4}}));
  EXPECT_EQ(service->unlock("r", "0000", now), (UnlockResult{WrongPin{3}}));
  EXPECT_EQ(service->unlock("r", "0000", now), (UnlockResult{WrongPin{2}}));
  EXPECT_EQ(lockoutOf("r"), (LockoutState{3, now + 5}));
  // Within the lock: answered without checking or counting, even the right PIN.
  EXPECT_EQ(service->unlock("r", "1234", now + 2), (UnlockResult{Locked{3}}));
  EXPECT_EQ(lockoutOf("r"), (LockoutState{3, now + 5}));
  // The boundary: now == lockedUntil is no longer locked.
  now += 5;
  EXPECT_EQ(service->unlock("r", "0000", now), (UnlockResult{WrongPin{1}}));
  EXPECT_EQ(lockoutOf("r"), (LockoutState{4, now + 15}));
  now += 15;
  EXPECT_EQ(service->unlock("r", "0000", now), (UnlockResult{Locked{300}}));
  now += 300;
  EXPECT_EQ(service->unlock("r", "0000", now), (UnlockResult{Locked{300}}));
  EXPECT_EQ(lockoutOf("r"), (LockoutState{6, now + 300}));
  EXPECT_FALSE(service->unlockedRepId().get());

  now += 300;
  EXPECT_EQ(service->unlock("r", "1234", now), (UnlockResult{Unlocked{}}));
  EXPECT_EQ(lockoutOf("r"), (LockoutState{}));
  EXPECT_EQ(service->unlockedRepId().get(), "r");
  EXPECT_EQ(service->sessionRefreshToken(), "rt");
}

TEST_F(AuthServiceTest, AuthUnlockNotEnrolledCases) {
  auto service = makeService();
  // No PIN record: not enrolled, unless a lock is running.
  store_.set(json(LockoutState{}), Item::lockout, "r");
  EXPECT_EQ(service->unlock("r", "1234", 10), (UnlockResult{NotEnrolled{}}));
  store_.set(json(LockoutState{3, 20.0}), Item::lockout, "r");
  EXPECT_EQ(service->unlock("r", "1234", 10), (UnlockResult{Locked{10}}));

  // Right PIN but no refresh token.
  store_.set(json(PinHasher::hashPin("1234", 1)), Item::pin, "s");
  EXPECT_EQ(service->unlock("s", "1234", 10), (UnlockResult{NotEnrolled{}}));

  // Right PIN whose refresh token does not open: logged once, lockout reset.
  enrolDirectly("t", "1234", "rt");
  store_.set(json(LockoutState{2, std::nullopt}), Item::lockout, "t");
  store_.deleteSecureEnclaveKey("t");
  platform::LogCapture logs("AuthService");
  EXPECT_EQ(service->unlock("t", "1234", 10), (UnlockResult{NotEnrolled{}}));
  EXPECT_EQ(logs.messages(), (std::vector<std::string>{"refresh-token unwrap failed on unlock"}));
  EXPECT_EQ(lockoutOf("t"), (LockoutState{}));
  EXPECT_FALSE(service->unlockedRepId().get());
  EXPECT_FALSE(service->sessionRefreshToken());
}

// The lockout record cannot be written (the keychain refuses writes to it): the count and the
// lock live in memory, so guesses stay as limited as with a stored record.
class LockoutUnwritable : public AuthServiceTest {
 protected:
  LockoutUnwritable() {
    enrolDirectly("r", "1234", "rt");
    keychain_->failWritesTo = std::string(KeychainStore::service(Item::lockout));
  }
};

TEST_F(LockoutUnwritable, WrongGuessesLockInMemoryWithTheGrowingSchedule) {
  auto service = makeService();
  // Each wrong PIN locks for at least 5 s, then as the schedule grows: 15 s after the fourth
  // and 300 s from the fifth on. Within a lock no PIN is checked, the right one included.
  struct Step {
    double at;
    const char* pin;
    UnlockResult expected;
  };
  const double t = 1000;
  const Step steps[] = {
      {t, "0000", {Locked{5}}},
      {t + 1, "1234", {Locked{4}}},        // the right PIN waits for the lock to end
      {t + 4, "0000", {Locked{1}}},        // not counted
      {t + 5, "0000", {Locked{5}}},        // second wrong PIN
      {t + 10, "0000", {Locked{5}}},       // third
      {t + 15, "0000", {Locked{15}}},      // fourth
      {t + 29, "1234", {Locked{1}}},
      {t + 30, "0000", {Locked{300}}},     // fifth
      {t + 329, "1234", {Locked{1}}},
      {t + 330, "0000", {Locked{300}}},    // sixth
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.at - t);
    EXPECT_EQ(service->unlock("r", step.pin, step.at), step.expected);
  }
  EXPECT_FALSE(service->unlockedRepId().get());
  EXPECT_EQ(lockoutOf("r"), std::nullopt);  // nothing was ever stored

  // Once the lock has run out a right PIN unlocks and ends the count.
  EXPECT_EQ(service->unlock("r", "1234", t + 630), (UnlockResult{Unlocked{}}));
  EXPECT_EQ(service->unlock("r", "0000", t + 631), (UnlockResult{Locked{5}}));
}

TEST_F(LockoutUnwritable, TheMemoryCountGoesOnFromTheStoredOneAndEndsWhenARecordIsWritten) {
  keychain_->inner.set(KeychainStore::service(Item::lockout), "r",
                       json(LockoutState{4, std::nullopt}));
  auto service = makeService();
  EXPECT_EQ(service->unlock("r", "0000", 100), (UnlockResult{Locked{300}}));  // fifth
  EXPECT_EQ(service->unlock("r", "1234", 399), (UnlockResult{Locked{1}}));

  // The keychain takes writes again: the next wrong PIN is stored with the whole count.
  keychain_->failWritesTo.clear();
  EXPECT_EQ(service->unlock("r", "0000", 400), (UnlockResult{Locked{300}}));
  EXPECT_EQ(lockoutOf("r"), (LockoutState{6, 700}));
  EXPECT_EQ(service->unlock("r", "1234", 700), (UnlockResult{Unlocked{}}));
  EXPECT_EQ(lockoutOf("r"), (LockoutState{}));
}

// The lockout record cannot be read (a keychain error, not an absent record): no PIN is checked
// and the record is never overwritten with a lower count.
class LockoutUnreadable : public AuthServiceTest {};

TEST_F(LockoutUnreadable, NoPinIsCheckedAndTheRecordIsKept) {
  enrolDirectly("r", "1234", "rt");
  store_.set(json(LockoutState{6, 400.0}), Item::lockout, "r");
  auto service = makeService();
  keychain_->failReadsOf = std::string(KeychainStore::service(Item::lockout));
  for (const char* pin : {"1234", "0000"}) {
    SCOPED_TRACE(pin);
    EXPECT_EQ(service->unlock("r", pin, 200), (UnlockResult{Locked{5}}));
  }
  EXPECT_FALSE(service->unlockedRepId().get());
  EXPECT_FALSE(service->sessionRefreshToken());

  keychain_->failReadsOf.clear();
  EXPECT_EQ(lockoutOf("r"), (LockoutState{6, 400.0}));
  EXPECT_EQ(service->unlock("r", "1234", 250), (UnlockResult{Locked{150}}));
  EXPECT_EQ(service->unlock("r", "1234", 400), (UnlockResult{Unlocked{}}));
}

TEST_F(AuthServiceTest, AuthAccessTokenCachesWhileMoreThanSixtySecondsRemain) {
  enrolDirectly("r", "1234", "rt");
  enrolDirectly("o", "1234", "rt-o");
  auto service = makeService();
  EXPECT_EQ(token(*service, "r"), std::nullopt);  // locked
  ASSERT_EQ(service->unlock("r", "1234", clock_), (UnlockResult{Unlocked{}}));
  EXPECT_EQ(token(*service, "o"), std::nullopt);  // not the unlocked rep
  EXPECT_TRUE(endpoint_->refreshedWith.empty());

  EXPECT_EQ(token(*service, "r"), "access-1");
  clock_ += 3600 - 61;  // 61 s left: reused
  EXPECT_EQ(token(*service, "r"), "access-1");
  clock_ += 1;  // exactly 60 s left: refreshed
  EXPECT_EQ(token(*service, "r"), "access-2");
  EXPECT_EQ(endpoint_->refreshedWith, (std::vector<std::string>{"rt", "rt"}));

  service->lock();
  EXPECT_EQ(token(*service, "r"), std::nullopt);
  EXPECT_FALSE(service->unlockedRepId().get());
}

TEST_F(AuthServiceTest, AuthAccessTokenTenConcurrentCallersShareOneRefresh) {
  enrolDirectly("r", "1234", "rt");
  auto service = makeService();
  ASSERT_EQ(service->unlock("r", "1234", clock_), (UnlockResult{Unlocked{}}));
  std::vector<engine::TaskHandle<std::optional<std::string>>> callers;
  for (int i = 0; i < 10; ++i) {
    callers.push_back(engine::spawnTask(main_.executor(), [service] {
      return service->accessToken("r");
    }));
  }
  for (const auto& caller : callers) EXPECT_EQ(main_.run(caller.join()), "access-1");
  EXPECT_EQ(endpoint_->refreshedWith.size(), 1u);
}

TEST_F(AuthServiceTest, AuthAccessTokenLockDuringRefreshYieldsNothing) {
  enrolDirectly("r", "1234", "rt");
  auto service = makeService();
  ASSERT_EQ(service->unlock("r", "1234", clock_), (UnlockResult{Unlocked{}}));
  endpoint_->duringRefresh = [&] { service->lock(); };
  EXPECT_EQ(token(*service, "r"), std::nullopt);
  // The cache stayed empty: after unlocking again the next call refreshes.
  endpoint_->duringRefresh = nullptr;
  ASSERT_EQ(service->unlock("r", "1234", clock_), (UnlockResult{Unlocked{}}));
  EXPECT_EQ(token(*service, "r"), "access-2");
}

TEST_F(AuthServiceTest, AuthAccessTokenRotatedRefreshTokenIsStoredFirst) {
  enrolDirectly("r", "1234", "rt");
  auto service = makeService();
  ASSERT_EQ(service->unlock("r", "1234", clock_), (UnlockResult{Unlocked{}}));
  endpoint_->refreshAnswer.refreshToken = "rt";  // the same: nothing to store
  EXPECT_EQ(token(*service, "r"), "access-1");

  clock_ += 3600;
  endpoint_->refreshAnswer.refreshToken = "rt-2";
  keychain_->failWritesTo = std::string(KeychainStore::service(Item::refreshToken));
  EXPECT_THROW(token(*service, "r"), KeychainError);
  EXPECT_EQ(service->sessionRefreshToken(), "rt");
  EXPECT_EQ(store_.loadRefreshToken("r"), "rt");

  keychain_->failWritesTo.clear();
  EXPECT_EQ(token(*service, "r"), "access-3");
  EXPECT_EQ(service->sessionRefreshToken(), "rt-2");
  EXPECT_EQ(store_.loadRefreshToken("r"), "rt-2");
}

TEST_F(AuthServiceTest, AuthAccessTokenInvalidGrantMarksTheRepExpiredOnce) {
  enrolDirectly("r", "1234", "rt");
  auto service = makeService();
  ASSERT_EQ(service->unlock("r", "1234", clock_), (UnlockResult{Unlocked{}}));
  int notified = 0;
  auto connection = service->expiredRepIds().observe([&](const auto&) { ++notified; });
  endpoint_->refreshError = AuthError::sessionExpired();
  for (int i = 0; i < 2; ++i) {
    try {
      token(*service, "r");
      ADD_FAILURE() << "refresh succeeded";
    } catch (const AuthError& error) {
      EXPECT_EQ(error, AuthError::sessionExpired());
    }
  }
  EXPECT_EQ(notified, 1);
  EXPECT_EQ(service->expiredRepIds().get(), (std::set<std::string>{"r"}));
  EXPECT_EQ(preferences_->get(kExpiredRepIdsKey), nlohmann::json::array({"r"}));
  EXPECT_EQ(service->unlockedRepId().get(), "r");  // still unlocked; the caller decides

  // Other errors pass unchanged and mark nothing; the set survives a restart.
  endpoint_->refreshError = AuthError::server(500);
  EXPECT_THROW(token(*service, "r"), AuthError);
  EXPECT_EQ(makeService()->expiredRepIds().get(), (std::set<std::string>{"r"}));
  connection.disconnect();
}

TEST_F(AuthServiceTest, AuthAccessTokenLocalOnlyMarkerIsNeverSent) {
  enrolDirectly("r", "1234", std::string(kLocalOnlyMarker));
  auto service = makeService();
  ASSERT_EQ(service->unlock("r", "1234", clock_), (UnlockResult{Unlocked{}}));
  EXPECT_EQ(token(*service, "r"), std::nullopt);
  EXPECT_TRUE(main_.run(service->resetDevice()));
  EXPECT_TRUE(endpoint_->refreshedWith.empty());
  EXPECT_TRUE(endpoint_->revoked.empty());
}

TEST_F(AuthServiceTest, AuthResetRevokesEveryStoredRepAndReportsFailures) {
  auto service = makeService();
  EXPECT_TRUE(main_.run(service->resetDevice()));
  EXPECT_TRUE(endpoint_->revoked.empty());

  enrolDirectly("a", "1234", "rt-a");
  enrolDirectly("b", "1234", "rt-b");
  store_.storeRefreshToken("rt-c", "c");  // a token without a roster entry is revoked too
  store_.set(json(LockoutState{}), Item::lockout, "d");  // nothing to revoke
  endpoint_->failRevokeOf = "rt-a";
  platform::LogCapture logs("AuthService");
  EXPECT_FALSE(main_.run(service->resetDevice()));
  EXPECT_EQ(endpoint_->revoked, (std::vector<std::string>{"rt-a", "rt-b", "rt-c"}));
  EXPECT_EQ(logs.messages(),
            (std::vector<std::string>{"device revoke failed (continuing local wipe)"}));
  // Nothing on the device changed.
  EXPECT_EQ(store_.loadRefreshToken("a"), "rt-a");
}

}  // namespace
}  // namespace dz::services::auth
