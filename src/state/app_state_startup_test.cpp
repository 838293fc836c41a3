/*
 * Runs start-up against a harness with a real database, preferences, a network the tests drive and
 * a clock they move by hand. A test prepares or breaks one of these, runs start() to its end and
 * then reads the published values, the toasts or the log. Tables are renamed rather than dropped
 * where a load must fail, so that a later retry can succeed on the same data. The last two tests
 * go past the plain load, to a refused token grant and a closed database.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "services/auth/auth_error.h"
#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"

namespace dz::state::testing {
namespace {

// The leading space belongs to the text, because the number of dropped invoices goes directly in
// front: three of them give "3" followed by this string.
const std::string kPurgeToast = " فاتورة شراء لم تُرفع قبل التحديث — أعد إدخالها من صفحة المشتريات";
const std::string kLoadFailedToast = "تعذّر تحميل البيانات";

// Writes the queue row directly, without going through the store. The id is pasted into an SQL
// literal, so it must hold no single quote.
void queuePurchaseInvoice(AppHarness& harness, const std::string& id) {
  harness.exec(
      "INSERT INTO ks_crud (tx_id, data) VALUES (1, json_object('op', 'PUT', 'type', "
      "'commerce_purchase_invoices', 'id', '" + id + "', 'data', json_object()))");
}

// The slots start-up is expected to fill, eleven in all. The length also tells the closed-database
// test how many watch failures to wait for, so the list has to match the watches start() runs. The
// pointers lead into the state and are valid only while it lives.
std::vector<AppState::TaskSlot*> tableWatches(AppState& state) {
  return {&state.catalogSyncTask,  &state.locationSyncTask, &state.inventoryCacheSyncTask,
          &state.lotSyncTask,      &state.customerSyncTask, &state.categorySyncTask,
          &state.tierSyncTask,     &state.routeSyncTask,    &state.settingsSyncTask,
          &state.orderSyncTask,    &state.paymentSyncTask};
}

TEST(Startup, LoadsTheStoreAndToastsDroppedPurchasesOnce) {
  AppHarness harness;
  for (const auto* id : {"inv-1", "inv-2", "inv-3"}) queuePurchaseInvoice(harness, id);
  harness.preferences().set("dazoruCommerce.carts", "legacy");
  auto& state = harness.state();

  harness.run(state.start());
  EXPECT_TRUE(state.isStoreReady.get());
  EXPECT_FALSE(state.storeLoadFailed.get());
  EXPECT_EQ(harness.toastTexts(), std::vector<std::string>{"3" + kPurgeToast});
  EXPECT_EQ(state.queueCount.get(), 0);
  EXPECT_FALSE(harness.preferences().contains("dazoruCommerce.carts"));
  EXPECT_NE(state.connector, nullptr);
  // A filled slot shows that the watch was started, not that it has delivered rows.
  for (auto* slot : tableWatches(state)) EXPECT_TRUE(slot->has_value());
  // No rep yet: the engine is not connected at start-up.
  EXPECT_FALSE(state.store->syncSnapshot().connecting);
  EXPECT_FALSE(state.store->syncSnapshot().connected);

  // Toasts last 2.6 s; a second start finds nothing left to drop and shows nothing.
  harness.advance(std::chrono::seconds(3));
  harness.run(state.start());
  EXPECT_TRUE(harness.toastTexts().empty());
}

TEST(Startup, FailedLoadShowsItsToastAndRetryRecovers) {
  AppHarness harness;
  // Without the queue table the load fails; renaming keeps it ready to be put back for the retry.
  harness.exec("ALTER TABLE ks_crud RENAME TO ks_crud_away");
  auto& state = harness.state();
  state.retryStoreLoad();  // neither loading failed nor ready: nothing
  harness.poll();
  EXPECT_FALSE(state.storeLoadFailed.get());

  harness.run(state.start());
  EXPECT_FALSE(state.isStoreReady.get());
  EXPECT_TRUE(state.storeLoadFailed.get());
  auto toasts = harness.toastTexts();
  // Counts this one text instead of comparing the whole list, so other toasts do not matter here.
  EXPECT_EQ(std::count(toasts.begin(), toasts.end(), kLoadFailedToast), 1);
  // The watches are started even though the load failed.
  for (auto* slot : tableWatches(state)) EXPECT_TRUE(slot->has_value());

  harness.exec("ALTER TABLE ks_crud_away RENAME TO ks_crud");
  // Lets the failure toast run out first, or the check for an empty toast list after the retry
  // would still find it.
  harness.advance(std::chrono::seconds(3));
  state.retryStoreLoad();
  harness.waitUntil([&] { return state.isStoreReady.get(); });
  EXPECT_FALSE(state.storeLoadFailed.get());
  EXPECT_TRUE(harness.toastTexts().empty());

  state.retryStoreLoad();  // ready: nothing
  harness.poll();
  EXPECT_TRUE(harness.toastTexts().empty());
}

TEST(Startup, UnreadableDeadLetterCountReadsAsZero) {
  AppHarness harness;
  harness.exec("ALTER TABLE commerce_upload_deadletter RENAME TO deadletters_away");
  auto& state = harness.state();
  // Starts from 4 so that the 0 below must have been written by start-up. This differs from
  // refreshSyncState, which keeps the old count when the read fails.
  state.pendingDeadLetterCount.set(4);
  harness.run(state.start());
  EXPECT_TRUE(state.isStoreReady.get());
  EXPECT_EQ(state.pendingDeadLetterCount.get(), 0);
}

TEST(Startup, ReachabilityFollowsTheNetworkWithoutRepeats) {
  AppHarness harness;
  auto& state = harness.state();
  harness.run(state.start());
  int deliveries = 0;
  // Attached after the first start, so only later changes are counted. Declared after the counter,
  // it disconnects before the counter goes out of scope.
  boost::signals2::scoped_connection watch =
      state.reachable.observe([&](bool) { ++deliveries; });

  harness.network().deliver(false);
  harness.poll();
  EXPECT_FALSE(state.reachable.get());
  // The false above counts 1 and the first true counts 2; the second true repeats the value and
  // adds nothing.
  harness.network().deliver(true);
  harness.network().deliver(true);
  harness.poll();
  EXPECT_TRUE(state.reachable.get());
  EXPECT_EQ(deliveries, 2);

  // A second start renews the subscription, which delivers the current value once.
  harness.run(state.start());
  harness.poll();
  EXPECT_EQ(deliveries, 3);
  harness.network().deliver(true);
  harness.poll();
  EXPECT_EQ(deliveries, 3);
}

TEST(Startup, TokenProviderLocksTheRepWhenTheSessionExpired) {
  // Declared before the harness, so the server outlives everything that may still talk to it.
  devserver::DevServer server;
  AppHarness::Options options;
  options.platformBaseURL = server.baseUrl();
  AppHarness harness(options);
  auto& state = harness.state();
  const auto provider = state.connectorTokenProvider();

  // No rep: no credentials, and no request.
  EXPECT_EQ(harness.run(provider()), std::nullopt);

  // The server does not know this refresh token: the grant is refused.
  unlockRep(harness, "refresh-the-server-never-issued");
  // Without an unlocked rep the provider would return no credentials, as above, and never reach
  // the refused grant.
  ASSERT_EQ(state.currentAgentId.get(), kRepId);
  try {
    harness.run(provider());
    FAIL() << "an ended session must fail";
  } catch (const services::auth::AuthError& error) {
    EXPECT_EQ(error.kind(), services::auth::AuthError::Kind::sessionExpired);
  }
  // The refusal must lock the rep in both places, the app state and the auth service.
  EXPECT_EQ(state.currentAgentId.get(), std::nullopt);
  EXPECT_EQ(state.auth->unlockedRepId().get(), std::nullopt);
}

// A database that cannot be opened: start-up shows its own load failure once, and the watches
// that fail with it add no toast of their own (they still log and mark their loads failed).
TEST(StartupFailureToasts, AnUnopenableDatabaseShowsOneToast) {
  AppHarness harness;
  auto& state = harness.state();
  harness.closeDatabase();
  harness.run(state.start());
  // Waits for exactly one failure line per watch, so that the toast check below covers a time when
  // all eleven have failed.
  ASSERT_TRUE(harness.waitUntil([&] {
    std::size_t watchFailures = 0;
    for (const auto& message : harness.logMessages()) {
      watchFailures += message.find(" watch failed: ") != std::string::npos;
    }
    return watchFailures == tableWatches(state).size();
  }));
  // Gives a toast raised by the last failure the chance to appear before the list is compared.
  harness.poll();
  EXPECT_TRUE(state.storeLoadFailed.get());
  EXPECT_EQ(harness.toastTexts(), std::vector<std::string>{kLoadFailedToast});
  EXPECT_EQ(state.catalogLoad.get(), AppState::SyncLoad::failed);
  EXPECT_EQ(state.customerLoad.get(), AppState::SyncLoad::failed);
}

}  // namespace
}  // namespace dz::state::testing
