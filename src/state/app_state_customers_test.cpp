// Customers, orders and payments: the shop registry, tab pruning, the order and payment lists,
// and the legacy ledger migration.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using testing::AppHarness;
using Ids = std::vector<std::string>;

// Only the id and a name derived from it are set, so a test can look for "name-c-1" after passing
// "c-1".
store::SyncedCustomer customer(std::string id) {
  store::SyncedCustomer c;
  c.id = id;
  c.name = "name-" + id;
  return c;
}

TEST(AppStateCustomers, CustomersFillTheShopRegistry) {
  AppHarness app;
  AppState& state = app.state();
  // The values are positional; the expected shop below shows which field each one lands in, apart
  // from the fixed l and c and the computed h.
  store::SyncedCustomer row{"ab", "Corner", "North", "Main St", "0599", "Sami", "vip", "2024",
                            "r-1"};
  state.applyCustomerRows({row, customer("x")});
  ASSERT_EQ(model::catalogShops().size(), 2u);
  const model::Shop& shop = model::catalogShopIndex().at("ab");
  // h is the sum of the id's Unicode scalars modulo 360: 'a' is 97 and 'b' is 98, so 195 stays as
  // it is. l and c are the same constants for every shop.
  EXPECT_EQ(shop, (model::Shop{.id = "ab", .name = "Corner", .area = "North", .l = 0.55,
                               .c = 0.11, .h = 195,  // 97 + 98
                               .address = "Main St", .phone = "0599", .contact = "Sami",
                               .tier = "vip", .since = "2024", .route = "r-1"}));
  EXPECT_EQ(state.syncedCustomers->size(), 2u);
}

TEST(AppStateCustomers, TabsOfDeletedCustomersArePruned) {
  struct Case {
    Ids open;
    std::string active;
    Ids known;
    Ids expectedOpen;
    std::string expectedActive;
  };
  // Columns follow Case: open tabs, active tab, known customers, then the expected open and active
  // tabs. In the first row y is gone, so x and z keep their order and the active tab falls back to
  // x, the first one left.
  const std::vector<Case> cases{
      {{"x", "y", "z"}, "y", {"x", "z"}, {"x", "z"}, "x"},
      {{"x"}, "w", {"x", "w"}, {"x"}, "w"},  // active but not open: stays
      {{"x", "y"}, "x", {}, {}, ""},          // no customers: every tab closes
      {{"y"}, "y", {"x"}, {}, ""},
  };
  for (const auto& c : cases) {
    // A new harness for each case keeps tabs and preferences of one case out of the next.
    AppHarness app;
    AppState& state = app.state();
    state.openTabs.set(c.open);
    state.activeTab.set(c.active);
    std::vector<store::SyncedCustomer> rows;
    for (const auto& id : c.known) rows.push_back(customer(id));
    state.applyCustomerRows(rows);
    EXPECT_EQ(state.openTabs.get(), c.expectedOpen);
    EXPECT_EQ(state.activeTab.get(), c.expectedActive);
    // The stored preferences must follow the state. Where nothing is pruned, as in the second
    // case, the applier does not set the tabs again, so the stored value comes from the set()
    // calls above.
    EXPECT_EQ(app.preferences().get("dazoruCommerce.openTabs"), nlohmann::json(c.expectedOpen));
    EXPECT_EQ(app.preferences().getString("dazoruCommerce.active"), c.expectedActive);
  }
}

TEST(AppStateCustomers, WatchesMirrorCustomersOrdersAndPayments) {
  AppHarness app;
  AppState& state = app.state();
  state.restartCustomerWatch();
  state.startWatchTask(state.orderSyncTask, &AppState::runOrderSync);
  state.startWatchTask(state.paymentSyncTask, &AppState::runPaymentSync);

  app.run(app.store().insertCustomer(customer("c-1")));
  app.exec("INSERT INTO commerce_orders (id, customer_id, order_date, status, number) VALUES "
           "('o-1', 'c-1', '2025-06-15', 'delivered', 4)");
  app.exec("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price) "
           "VALUES ('it-1', 'o-1', 'p-1', 2, 5.0)");
  app.run(app.store().insertPayment({.id = "pay-1", .customerId = "c-1",
                                     .paymentDate = "2025-06-15", .amount = 4,
                                     .method = "نقدي"}));
  // Three separate watches fill these mirrors in no fixed order, and the order row is inserted
  // before its item, so the order can first show up without items. The contains() checks come
  // first because at() throws on a missing key.
  ASSERT_TRUE(app.waitUntil([&] {
    return state.customerLoad.get() == AppState::SyncLoad::loaded &&
           !state.syncedCustomers->empty() && state.sessionOrders->contains("c-1") &&
           !state.sessionOrders->at("c-1").front().items.empty() &&
           state.sessionPayments->contains("c-1");
  }));
  EXPECT_EQ(model::catalogShopIndex().at("c-1").name, "name-c-1");
  const model::Order& order = state.sessionOrders->at("c-1").front();
  EXPECT_EQ(order.number, "ORD-4");
  EXPECT_EQ(order.status, model::OrderStatus::delivered);
  // The payment was inserted without a number, and the mirror shows that as an empty string.
  EXPECT_EQ(state.sessionPayments->at("c-1").front().number, "");
  EXPECT_TRUE(state.sessionPayments->at("c-1").front().pending);
  // The order is worth 2 x 5.0 = 10 and the payment takes off 4, although it is still pending: 6
  // remain.
  EXPECT_DOUBLE_EQ(state.balance("c-1").value(), 6);
}

TEST(AppStateCustomers, ApplyingOrderRowsAlwaysEmptiesTheLastSoldMemo) {
  AppHarness app;
  AppState& state = app.state();
  // The memo is filled by hand, so finding it empty afterwards proves that the applier cleared it.
  // Even an empty row list goes through publishOrders, which clears the memo without comparing old
  // and new orders.
  state.lastSoldMapCache["c-1"]["p-1"] = 3;
  state.applyOrderRows({});
  EXPECT_TRUE(state.lastSoldMapCache.empty());
  EXPECT_TRUE(state.sessionOrders->empty());
  EXPECT_TRUE(state.lastOrderNumbers.empty());
}

TEST(AppStateCustomers, LegacyLedgerMigrationIsRetriedUntilItReportsTrue) {
  AppHarness app;
  AppState& state = app.state();
  // A legacy order whose product SKU the catalogue does not know yet.
  app.exec("INSERT INTO orders (id, number, shop_id, date, status, paid, pending) VALUES "
           "('L1', 'N-1', 'c-1', '2023-05-01', 'confirmed', 0, 0)");
  app.exec("INSERT INTO order_lines (id, order_id, sku, qty) VALUES ('ln', 'L1', 'Z', 3)");
  // This product is only handed to the applier and never inserted into commerce_products. It makes
  // the list non-empty while the table still has no product with SKU Z.
  store::SyncedProduct product;
  product.id = "p-1";

  state.applyCatalogRows({});
  EXPECT_FALSE(state.legacyLedgerMigrationStarted);  // nothing to map onto: not started

  state.applyCatalogRows({product});
  EXPECT_TRUE(state.legacyLedgerMigrationStarted);
  // The flag falls back to false when the store reports the migration incomplete, which is what
  // lets the next catalogue rows start another attempt.
  ASSERT_TRUE(app.waitUntil([&] { return !state.legacyLedgerMigrationStarted; }));  // false
  state.applyCatalogRows({product});
  ASSERT_TRUE(app.waitUntil([&] { return !state.legacyLedgerMigrationStarted; }));  // false again

  app.exec("INSERT INTO commerce_products (id, name, sku) VALUES ('p-z', 'Zeta', 'Z')");
  state.applyCatalogRows({product});
  // Wait for the migrated order itself: the queue count alone can already be above zero from
  // the previous attempt's trailing refresh, which counts the product row just inserted.
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.texts("SELECT id FROM commerce_orders") == Ids{"L1"}; }));
  // The count is refreshed only after the migration call has returned, so it can trail the order
  // row.
  ASSERT_TRUE(app.waitUntil([&] { return state.queueCount.get() > 0; }));
  EXPECT_TRUE(state.legacyLedgerMigrationStarted);  // done for good
  // An incomplete attempt is an expected outcome, not an error: only an exception is logged.
  EXPECT_TRUE(app.logMessages().empty());
}

TEST(AppStateCustomers, AFailedMigrationIsLoggedAndRetried) {
  AppHarness app;
  AppState& state = app.state();
  store::SyncedProduct product;
  product.id = "p-1";
  // With the database closed the migration throws instead of returning false, which takes the
  // catch path of runLegacyLedgerMigration.
  app.closeDatabase();
  state.applyCatalogRows({product});
  ASSERT_TRUE(app.waitUntil([&] { return !state.legacyLedgerMigrationStarted; }));
  // The message is logged before the flag is cleared, so it is already there once the wait ends.
  ASSERT_EQ(app.logMessages().size(), 1u);
  // rfind from position 0 is a prefix test; the rest of the message is the error's own
  // description.
  EXPECT_EQ(app.logMessages()[0].rfind("legacy ledger migration failed: ", 0), 0u);
  EXPECT_TRUE(state.toasts->empty());
}

}  // namespace
}  // namespace dz::state
