/*
 * Drives an AppState through a test harness from unlocking a rep to locking, enrolling a workspace
 * and logging out with a wipe of local data. The plain tests give the state at most a platform
 * URL, while the LogoutWipeState fixture starts a development server and points the harness at it,
 * so that revocation requests can be counted. Its tests put the rep, files and rows in place
 * first, then call logout and compare what is left in signals, task slots, preferences,
 * directories and tables. Locking ends a session but keeps its data; a wipe removes the data too,
 * and stops short when uploads wait or the erase fails.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "model/tenant_slug.h"
#include "services/auth/auth_error.h"
#include "services/auth/keychain_store.h"
#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"

namespace dz::state::testing {
namespace {

using Unlocked = services::auth::UnlockResult::Unlocked;
using WrongPin = services::auth::UnlockResult::WrongPin;

AppHarness::Options backendAt(const std::string& url) {
  AppHarness::Options options;
  options.platformBaseURL = url;
  return options;
}

TEST(SessionUnlock, WrongPinChangesNothing) {
  AppHarness harness(backendAt("https://platform.test"));
  // The rep has to be enrolled first, so that the unlock fails on the PIN and not on a missing
  // enrolment.
  enrolDirectly(harness.keychain(), kRepId, "refresh-1");
  auto& state = harness.state();
  const auto outcome = state.unlockRep(kRepId, "9999");
  // Has to be an ASSERT: std::get on the next line throws if the variant holds another outcome.
  ASSERT_TRUE(std::holds_alternative<WrongPin>(outcome.value));
  EXPECT_GT(std::get<WrongPin>(outcome.value).attemptsLeft, 0);
  EXPECT_EQ(state.currentAgentId.get(), std::nullopt);
  EXPECT_FALSE(state.sessionReady.get());
  EXPECT_FALSE(state.syncStatusTask.has_value());
  EXPECT_FALSE(state.crudQueueTask.has_value());
}

TEST(SessionUnlock, UnlockRestoresPurchasePermissionAndStartsSync) {
  AppHarness harness(backendAt("https://platform.test"));
  // Must be stored before the unlock, because unlocking is what brings the saved permission into
  // canPurchase.
  harness.preferences().set("dazoruCommerce.canPurchase.rep-1", true);
  unlockRep(harness);
  auto& state = harness.state();
  EXPECT_EQ(state.currentAgentId.get(), kRepId);
  EXPECT_TRUE(state.canPurchase.get());
  EXPECT_TRUE(state.sessionReady.get());
  EXPECT_TRUE(state.syncStatusTask.has_value());
  EXPECT_TRUE(state.crudQueueTask.has_value());
}

TEST(SessionUnlock, LockEndsTheSessionAndKeepsTheData) {
  AppHarness harness(backendAt("https://platform.test"));
  unlockRep(harness);
  auto& state = harness.state();
  // Written after the unlock, for the check below that locking leaves the stored preference alone.
  harness.preferences().set("dazoruCommerce.canPurchase.rep-1", true);
  // These three values differ from the ones expected after the lock, so the checks can tell a
  // reset from a value that never changed.
  state.lastSyncError.set("timeout");
  state.consoleMode.set(AppState::ConsoleMode::move);
  AppState::mutate(state.catalogSearchByShop, [](auto& m) { m["c1"] = "milk"; });

  state.lockCurrentRep();
  EXPECT_EQ(state.currentAgentId.get(), std::nullopt);
  EXPECT_EQ(state.auth->unlockedRepId().get(), std::nullopt);
  EXPECT_FALSE(state.sessionReady.get());
  EXPECT_FALSE(state.canPurchase.get());
  EXPECT_EQ(state.lastSyncError.get(), std::nullopt);
  for (auto* slot : {&state.syncStatusTask, &state.crudQueueTask, &state.autoRetryTask,
                     &state.autoSyncTask, &state.manualSyncTask}) {
    EXPECT_FALSE(slot->has_value());
  }
  EXPECT_EQ(state.autoRetryAttempt, 0);
  EXPECT_EQ(state.consoleMode.get(), AppState::ConsoleMode::sell);
  EXPECT_TRUE(state.catalogSearchByShop->empty());
  // The stored permission of the rep stays for the next unlock.
  EXPECT_EQ(harness.preferences().getBool("dazoruCommerce.canPurchase.rep-1"), true);
  // Lets queued work run, so that online is checked after anything the lock left behind and not
  // just at its return.
  harness.poll();
  EXPECT_FALSE(state.online.get());
}

TEST(SessionUnlock, CredentialClaimsApplyOnlyToTheCurrentRep) {
  AppHarness harness(backendAt("https://platform.test"));
  unlockRep(harness);
  auto& state = harness.state();
  // A claim for another rep has to be dropped. Polling before the check gives a deferred change
  // the chance to show itself.
  state.applyCredentialClaims("someone-else", true);
  harness.poll();
  EXPECT_FALSE(state.canPurchase.get());
  state.applyCredentialClaims(kRepId, true);
  harness.poll();
  EXPECT_TRUE(state.canPurchase.get());
  EXPECT_EQ(harness.preferences().getBool("dazoruCommerce.canPurchase.rep-1"), true);

  // With nobody unlocked there is no current rep, so even a claim carrying the rep's own id must
  // not switch the permission back on.
  state.lockCurrentRep();
  state.applyCredentialClaims(kRepId, true);
  harness.poll();
  EXPECT_FALSE(state.canPurchase.get());
}

TEST(SessionUnlock, EnrolmentValidatesTheSlugFirst) {
  AppHarness harness;
  auto& state = harness.state();
  try {
    harness.run(state.enrollWorkspace("acme_co", kPin, {}));
    FAIL() << "an underscore is no slug";
  } catch (const services::auth::AuthError& error) {
    EXPECT_EQ(error.kind(), services::auth::AuthError::Kind::server);
    EXPECT_EQ(error.status(), 400);
  }
  // A rejected slug must not stay pending.
  EXPECT_EQ(model::pendingEnrollmentSlug(), std::nullopt);

  // A valid slug reaches the login, whose failure passes on and clears the pending slug.
  EXPECT_ANY_THROW(harness.run(state.enrollWorkspace("  ACME \n", kPin, {})));
  EXPECT_EQ(model::pendingEnrollmentSlug(), std::nullopt);
  // A failed enrolment must not store the tenant either.
  EXPECT_FALSE(harness.preferences().contains(model::kTenantSlugKey));
}

// Logout and wipe over a real store and the development server, which answers the token
// revocations.
class LogoutWipeState : public ::testing::Test {
 protected:
  LogoutWipeState() : harness(backendAt(server.baseUrl())) {}

  void seedEverything() {
    unlockRep(harness);
    // The saved printer and the device id have to survive a forced wipe, while lastSync is
    // overwritten, so the placeholder value shows which entries were touched.
    for (const auto* key : {"dazoruCommerce.lastSync", "dazoruCommerce.keyMigrationV1",
                            "derera.openTabs", "dazoru.printer.saved", "dazoru.commerce.deviceId"}) {
      harness.preferences().set(key, "x");
    }
    for (const auto name : kWipedDirectories) {
      const auto dir = support() / name;
      std::filesystem::create_directories(dir);
      // The temporary stream closes at the end of the statement, so the bytes are written out
      // before the next step looks for the file.
      std::ofstream(dir / "p1.jpg") << "jpeg";
    }
    store::SyncedCustomer customer;
    customer.id = "c1";
    customer.name = "Shop";
    harness.run(harness.store().insertCustomer(customer));
  }

  std::filesystem::path support() { return harness.state().runtime().applicationSupport; }

  // Asks the server's recorder and not the app, so an empty list means that no revocation request
  // arrived.
  std::vector<std::string> revocations() {
    std::vector<std::string> paths;
    for (const auto& request : server.recorder().matching("/oauth/revoke")) {
      paths.push_back(request.target);
    }
    return paths;
  }

  LogoutOutcome logout(bool force) { return harness.run(harness.state().logoutAndWipe(force)); }

  // The order of these two members matters: the server is built first, so its URL is ready for the
  // harness, and it is destroyed last, so it outlives the harness.
  devserver::DevServer server;
  AppHarness harness;
};

// Without force, waiting uploads stop the logout before its first lasting effect: the session, the
// sync task, the files and the row stay, and no token is revoked.
TEST_F(LogoutWipeState, PendingUploadsOfflineChangeNothing) {
  seedEverything();
  harness.state().reachable.set(false);
  // One queued customer and two waiting photos (a cheque and a product photo).
  EXPECT_EQ(logout(false), LogoutOutcome{LogoutOutcome::PendingUploads{3}});
  EXPECT_EQ(harness.state().currentAgentId.get(), kRepId);
  EXPECT_TRUE(harness.state().syncStatusTask.has_value());
  EXPECT_TRUE(std::filesystem::exists(support() / "cheques" / "p1.jpg"));
  EXPECT_EQ(harness.texts("SELECT count(*) FROM commerce_customers"), std::vector<std::string>{"1"});
  EXPECT_TRUE(revocations().empty());
}

TEST_F(LogoutWipeState, ForcedWipeLeavesOnlyTheKeptKeys) {
  seedEverything();
  harness.state().reachable.set(false);
  const auto outcome = logout(true);
  ASSERT_TRUE(std::holds_alternative<LogoutOutcome::Wiped>(outcome.value));

  auto& state = harness.state();
  EXPECT_EQ(state.currentAgentId.get(), std::nullopt);
  EXPECT_FALSE(state.sessionReady.get());
  EXPECT_TRUE(state.auth->enrolledReps()->empty());
  EXPECT_TRUE(harness.keychain().size() == 0);
  // Clearing reachable changes only the app's own view of the network. The server still runs, so
  // the revocation reaches it.
  EXPECT_EQ(revocations().size(), 1u);
  for (const auto name : kWipedDirectories) EXPECT_FALSE(std::filesystem::exists(support() / name));
  EXPECT_EQ(harness.texts("SELECT count(*) FROM commerce_customers"), std::vector<std::string>{"0"});
  // The upload queue has to be empty as well, since an entry left there would still refer to wiped
  // data.
  EXPECT_EQ(harness.texts("SELECT count(*) FROM ks_crud"), std::vector<std::string>{"0"});

  // Compares the whole set of keys, so both a leftover key and a missing one fail the test.
  EXPECT_EQ(appPreferenceKeys(harness.preferences()), kKeysKeptByTheWipe);
  // A kept key need not keep its value: lastSync goes from the seeded "x" to a dash, while
  // openTabs holds an empty array.
  EXPECT_EQ(harness.preferences().getString("dazoruCommerce.lastSync"), "—");
  EXPECT_EQ(harness.preferences().getString("dazoruCommerce.active"), "");
  EXPECT_EQ(harness.preferences().get("dazoruCommerce.openTabs"), nlohmann::json::array());
  EXPECT_TRUE(harness.preferences().contains("dazoru.printer.saved"));
  EXPECT_TRUE(harness.preferences().contains("dazoru.commerce.deviceId"));
}

TEST_F(LogoutWipeState, EraseFailureKeepsTheSessionAndRevokesNothing) {
  seedEverything();
  auto& state = harness.state();
  state.eraseLocalDataOverride = []() -> boost::asio::awaitable<void> {
    throw std::runtime_error("disk I/O error");
    // Never reached, but it makes the lambda a coroutine. Without it the exception would leave the
    // call itself instead of the co_await.
    co_return;
  };
  EXPECT_EQ(logout(true), LogoutOutcome{LogoutOutcome::EraseFailed{}});
  EXPECT_EQ(state.currentAgentId.get(), kRepId);
  EXPECT_EQ(state.auth->unlockedRepId().get(), kRepId);
  EXPECT_TRUE(state.syncStatusTask.has_value());
  EXPECT_TRUE(state.crudQueueTask.has_value());
  // Revoking cannot be undone, so it has to wait until the erase has succeeded; here the rep can
  // go on with the tokens already held.
  EXPECT_TRUE(revocations().empty());
  EXPECT_FALSE(state.auth->enrolledReps()->empty());
  EXPECT_TRUE(std::filesystem::exists(support() / "product_images_pending" / "p1.jpg"));
  EXPECT_TRUE(harness.preferences().contains("dazoruCommerce.keyMigrationV1"));
  bool logged = false;
  for (const auto& message : harness.logMessages()) {
    // Only the fixed start of the message is compared, because the text after the colon depends on
    // the error.
    logged |= message.starts_with(
        "logout-wipe: local erase failed before any irreversible step — session left intact: ");
  }
  EXPECT_TRUE(logged);
  // The session syncs again: the token provider is no longer held back.
  EXPECT_FALSE(state.sessionHeld());
}

// Before the database is erased nothing may still write into it or download into it: the sync
// tasks are stopped and the session is held, so the token provider gives the engine nothing.
TEST_F(LogoutWipeState, SyncIsStoppedAndTheSessionHeldBeforeTheErase) {
  seedEverything();
  auto& state = harness.state();
  // Taken before the logout, as the engine would hold it, so the test shows that a provider handed
  // out earlier also obeys the hold.
  const auto provider = state.connectorTokenProvider();
  state.manualSync();
  // Proves that a manual sync occupies its slot, so that the empty slot seen during the erase is
  // the work of the wipe.
  ASSERT_TRUE(state.manualSyncTask.has_value());
  // Without this flag the test could pass although the override, and every expectation inside it,
  // never ran.
  bool checked = false;
  state.eraseLocalDataOverride = [&]() -> boost::asio::awaitable<void> {
    checked = true;
    EXPECT_TRUE(state.sessionHeld());
    for (auto* slot : {&state.syncStatusTask, &state.crudQueueTask, &state.autoRetryTask,
                       &state.autoSyncTask, &state.manualSyncTask}) {
      EXPECT_FALSE(slot->has_value());
    }
    // While the session is held, connectorToken returns nothing before it asks the sign-in model
    // for an access token.
    EXPECT_EQ(co_await provider(), std::nullopt);
    // Nothing restarts sync while the wipe runs.
    state.startAutoSync();
    state.manualSync();
    EXPECT_FALSE(state.autoSyncTask.has_value());
    EXPECT_FALSE(state.manualSyncTask.has_value());
    // Runs the real erase, so that the logout can go on to its Wiped outcome.
    co_await harness.store().eraseLocalData();
  };
  const auto outcome = logout(true);
  EXPECT_TRUE(checked);
  EXPECT_TRUE(std::holds_alternative<LogoutOutcome::Wiped>(outcome.value));
  // The hold has to end after a successful wipe too, or the next rep's sync would get no token.
  EXPECT_FALSE(state.sessionHeld());
}

// A wipe that reports success leaves none of the rep's data in any file of the app: not in the
// database's free pages, not in its write-ahead log.
class WipeLeavesNoData : public LogoutWipeState {
 protected:
  // The files under the harness's directory (database and application support) that hold
  // `needle`, by path relative to it.
  std::vector<std::string> filesHolding(const std::string& needle) {
    std::vector<std::string> holders;
    const auto root = harness.dir().path();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
      if (!entry.is_regular_file()) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      // The extra parentheses around the first iterator keep this from being parsed as a function
      // declaration.
      const std::string bytes((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
      if (bytes.find(needle) != std::string::npos) {
        holders.push_back(std::filesystem::relative(entry.path(), root).string());
      }
    }
    return holders;
  }
};

TEST_F(WipeLeavesNoData, NoFileHoldsTheRepOrTheCustomersAfterTheWipe) {
  seedEverything();
  const std::string customerName = "\xD8\xA8\xD9\x82\xD8\xA7\xD9\x84\xD8\xA9 Qarawi 4417";
  // Many rows spread the text widely through the database, which makes remains in freed pages or
  // the log more likely to show up.
  for (int i = 0; i < 200; ++i) {
    store::SyncedCustomer customer;
    customer.id = "wiped-" + std::to_string(i);
    customer.name = customerName + " #" + std::to_string(i);
    customer.contact = std::string("visited by ") + kRepId;
    harness.run(harness.store().insertCustomer(customer));
  }
  // Without this hit the empty results after the wipe would prove nothing, as the search might
  // simply not find the text.
  ASSERT_FALSE(filesHolding(customerName).empty());  // the data is on disk before the wipe

  const auto outcome = logout(true);
  ASSERT_TRUE(std::holds_alternative<LogoutOutcome::Wiped>(outcome.value));
  // Comparing with an empty list, instead of calling empty(), makes a failure print the paths of
  // the files concerned.
  EXPECT_EQ(filesHolding(customerName), std::vector<std::string>{});
  EXPECT_EQ(filesHolding(std::string("visited by ") + kRepId), std::vector<std::string>{});
  // The database still works for the next rep.
  EXPECT_EQ(harness.texts("SELECT count(*) FROM commerce_customers"), std::vector<std::string>{"0"});
}

// A photo waiting to be sent is a pending upload: a logout without force does not erase it.
class WipeCountsWaitingPhotos : public LogoutWipeState {};

TEST_F(WipeCountsWaitingPhotos, WaitingPhotosStopALogoutWithoutForce) {
  unlockRep(harness);
  const auto cheque = support() / "cheques" / "pay-1.jpg";
  const auto product = support() / "product_images_pending" / "prod-1.jpg";
  for (const auto& file : {cheque, product}) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "jpeg";
  }
  // No queued database change exists, so the counts below come from the photos alone.
  ASSERT_EQ(harness.texts("SELECT count(*) FROM ks_crud"), std::vector<std::string>{"0"});
  harness.state().reachable.set(false);

  EXPECT_EQ(logout(false), LogoutOutcome{LogoutOutcome::PendingUploads{2}});
  EXPECT_TRUE(std::filesystem::exists(cheque));
  EXPECT_TRUE(std::filesystem::exists(product));
  EXPECT_EQ(harness.state().currentAgentId.get(), kRepId);
  EXPECT_TRUE(revocations().empty());

  // Deleting the file is enough to bring the count from 2 to 1, so each logout has to count the
  // waiting photos afresh.
  std::filesystem::remove(product);
  EXPECT_EQ(logout(false), LogoutOutcome{LogoutOutcome::PendingUploads{1}});

  // The rep's confirmation erases it.
  ASSERT_TRUE(std::holds_alternative<LogoutOutcome::Wiped>(logout(true).value));
  EXPECT_FALSE(std::filesystem::exists(cheque));
}

}  // namespace
}  // namespace dz::state::testing
