// The app state headless from start to wipe, against the development server: start-up, a rep
// enrolled at the login page and unlocked with the PIN, the catalogue synced down, an order
// placed and uploaded until the queue is empty, lock, and logout with a wipe of the device.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "devserver/dev_server.h"
#include "devserver/dev_server_web_login.h"
#include "devserver/van_product_rows.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/http/http_session.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"
#include "store/commerce_store.h"

namespace dz::state::testing {
namespace {

using namespace std::chrono_literals;

constexpr const char* kSami = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
constexpr const char* kPin = "2580";

class AppStateE2E : public ::testing::Test {
 protected:
  AppStateE2E() : harness(options()) {
    devserver::putVanProductRows(server.data());
  }

  // The development server's data and login page; the login runs on the test's executor.
  AppHarness::Options options() {
    AppHarness::Options options;
    options.platformBaseURL = server.baseUrl();
    options.webLogin = [this](const platform::WebLoginAnchor&) {
      return std::make_unique<devserver::DevServerWebLogin>(harness.main().executor(), http,
                                                            kSami);
    };
    return options;
  }

  // The catalogue and the van's stock have come down into the mirrors.
  bool catalogueSynced() {
    const auto& state = harness.state();
    bool product = false;
    bool lot = false;
    for (const auto& row : state.syncedProducts.get()) product |= row.id == "p";
    for (const auto& row : state.inventoryLots.get()) lot |= row.id == "lot-p";
    return product && lot;
  }

  // A confirmed van order of 3 "p" from the van's lot, written through the store as the order
  // screen's placement would write it.
  void placeOrder(const std::string& id) {
    store::NewOrder order;
    order.orderId = id;
    order.customerId = "shop";
    order.orderDate = "2025-06-15";
    order.status = "confirmed";
    order.createdBy = kSami;
    order.fulfillmentMode = "van";
    order.items = {{"p", 3, 2.5, ""}};
    order.lineSources = {{"p", "van"}};
    order.salePlans = {{"mv-" + id, "op-" + id, "p", "van", 3, id, {{"lot-p", 3, 1.5}}}};
    harness.run(harness.store().db()->writeTransaction(
        [&](engine::Transaction& tx) { store::CommerceStore::placeOrder(tx, order); }));
  }

  devserver::DevServer server;
  std::shared_ptr<engine::http::HttpSession> http = engine::http::HttpSession::shared();
  AppHarness harness;
};

TEST_F(AppStateE2E, StartEnrolUnlockSyncOrderLockAndWipe) {
  auto& state = harness.state();
  harness.run(state.start());
  ASSERT_TRUE(state.isStoreReady.get());
  EXPECT_TRUE(state.auth->enrolledReps()->empty());

  harness.run(state.enrollWorkspace(" Acme ", kPin, {}));
  ASSERT_EQ(state.auth->enrolledReps()->size(), 1u);
  EXPECT_EQ(harness.preferences().getString("dazoruCommerce.tenantSlug"), "acme");
  EXPECT_EQ(state.currentAgentId.get(), std::nullopt);  // enrolment does not unlock

  const auto unlocked = state.unlockRep(kSami, kPin);
  ASSERT_TRUE(std::holds_alternative<services::auth::UnlockResult::Unlocked>(unlocked.value));
  EXPECT_TRUE(state.sessionReady.get());

  // Automatic sync connects the engine through the connector; the catalogue comes down.
  ASSERT_TRUE(harness.waitUntil([&] { return state.online.get() && catalogueSynced(); }));
  EXPECT_EQ(state.lastSyncError.get(), std::nullopt);

  placeOrder("o-1");
  ASSERT_TRUE(harness.waitUntil(
      [&] {
        return state.queueCount.get() == 0 && server.data().row("commerce_orders", "o-1");
      }));
  EXPECT_EQ(harness.texts("SELECT count(*) FROM ks_crud"), std::vector<std::string>{"0"});
  EXPECT_EQ(state.pendingDeadLetterCount.get(), 0);

  state.lockCurrentRep();
  EXPECT_EQ(state.currentAgentId.get(), std::nullopt);
  EXPECT_FALSE(state.sessionReady.get());
  EXPECT_FALSE(state.syncStatusTask.has_value());
  EXPECT_FALSE(state.crudQueueTask.has_value());

  const auto outcome = harness.run(state.logoutAndWipe(false));
  EXPECT_EQ(outcome, LogoutOutcome{LogoutOutcome::Wiped{true}});
  EXPECT_FALSE(server.recorder().matching("/oauth/revoke").empty());
  EXPECT_TRUE(state.auth->enrolledReps()->empty());
  EXPECT_EQ(harness.keychain().size(), 0u);
  EXPECT_EQ(harness.texts("SELECT count(*) FROM commerce_orders"), std::vector<std::string>{"0"});
  EXPECT_EQ(harness.texts("SELECT count(*) FROM commerce_products"), std::vector<std::string>{"0"});

  EXPECT_EQ(appPreferenceKeys(harness.preferences()), kKeysKeptByTheWipe);
}

// The development server's seed holds a customer who owes for orders of every age, so that the
// debt screens show on a first run: a balance for the cart's banner and an amount in each bucket
// of the overview's ageing, older and newer alike, that together make the balance.
TEST_F(AppStateE2E, SeedCustomerOwesOlderAndNewerDebt) {
  auto& state = harness.state();
  harness.run(state.start());
  harness.run(state.enrollWorkspace("acme", kPin, {}));
  const auto unlocked = state.unlockRep(kSami, kPin);
  ASSERT_TRUE(std::holds_alternative<services::auth::UnlockResult::Unlocked>(unlocked.value));
  const auto ordersOf = [&](const std::string& shop) {
    const auto& orders = state.sessionOrders.get();
    const auto found = orders.find(shop);
    return found == orders.end() ? std::vector<model::Order>() : found->second;
  };
  std::string debtor;
  model::Ledger ledger;
  ASSERT_TRUE(harness.waitUntil(
      [&] {
        for (const auto& customer : state.syncedCustomers.get()) {
          ledger = buildCustomerLedger(ordersOf(customer.id), {}).value();
          if (ledger.ageing.b0 > 0 && ledger.ageing.b90 > 0) {
            debtor = customer.id;
            return true;
          }
        }
        return false;
      }))
      << "no customer with older and newer debt";

  const auto& ageing = ledger.ageing;
  EXPECT_GT(ageing.b0, 0) << "newer debt";
  EXPECT_GT(ageing.b30, 0);
  EXPECT_GT(ageing.b60, 0);
  EXPECT_GT(ageing.b90, 0) << "older debt";
  EXPECT_NEAR(ageing.b0 + ageing.b30 + ageing.b60 + ageing.b90, ledger.balance, 1e-6);

  // The debt is the customer's own: the cart's banner shows it once the customer is picked.
  state.selectCustomer(debtor);
  EXPECT_NEAR(state.balance(debtor).value(), ledger.balance, 1e-6);
  EXPECT_GT(state.balance(debtor).value(), 0);
  const auto& payments = state.sessionPayments.get();
  EXPECT_EQ(payments.find(debtor), payments.end()) << "nothing of it paid";
}

// Locking while a sync run reconnects: the store's reconnect runs to its end whatever the
// cancel, and its connect must not land after the lock's disconnect.
class LockDuringSync : public AppStateE2E {
 protected:
  // Starts, enrols and unlocks the rep, and waits until the engine is online.
  void unlockOnline() {
    auto& state = harness.state();
    harness.run(state.start());
    harness.run(state.enrollWorkspace("acme", kPin, {}));
    const auto unlocked = state.unlockRep(kSami, kPin);
    ASSERT_TRUE(std::holds_alternative<services::auth::UnlockResult::Unlocked>(unlocked.value));
    ASSERT_TRUE(harness.waitUntil([&] { return state.online.get() && catalogueSynced(); }));
    ASSERT_TRUE(harness.waitUntil([&] { return !state.autoSyncTask.has_value(); }));
  }

  // No sync client runs on the database, now and still a moment later.
  bool noSyncClientStays() {
    auto impl = std::dynamic_pointer_cast<engine::DarireruDatabaseImpl>(harness.store().db());
    const auto idle = [&] { return !impl->syncCoordinator().activeSync().has_value(); };
    if (!harness.waitUntil(idle)) return false;
    const auto until = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < until) {
      harness.poll();
      if (!idle()) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }
};

TEST_F(LockDuringSync, ALockDuringAManualOrAutomaticSyncLeavesTheEngineDisconnected) {
  unlockOnline();
  auto& state = harness.state();
  for (const bool manual : {true, false}) {
    SCOPED_TRACE(manual ? "manual" : "automatic");
    if (!state.currentAgentId.get()) {
      const auto unlocked = state.unlockRep(kSami, kPin);
      ASSERT_TRUE(std::holds_alternative<services::auth::UnlockResult::Unlocked>(unlocked.value));
    }
    if (manual) {
      state.manualSync();
    } else {
      state.startAutoSync();
    }
    auto& slot = manual ? state.manualSyncTask : state.autoSyncTask;
    ASSERT_TRUE(slot.has_value());
    const auto run = *slot;
    harness.poll();  // the run is inside the store's reconnect
    const auto toastsBefore = harness.toastTexts();

    state.lockCurrentRep();
    try {
      harness.run(run.join());
    } catch (...) {
      // Cancelled: it has ended.
    }
    // No sync client is left asking for the credentials of a rep who is gone.
    EXPECT_TRUE(noSyncClientStays());
    EXPECT_FALSE(state.online.get());
    // The cancelled run tells nothing after the lock.
    EXPECT_EQ(harness.toastTexts(), toastsBefore);
  }
}

}  // namespace
}  // namespace dz::state::testing
