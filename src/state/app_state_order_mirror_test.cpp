// The order and payment mirrors kept by the watches: after every kind of write they hold what a
// full regroup of the store's rows gives, and a grouping done in the background lands with the
// number template of the moment, or not at all when its task was cancelled.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "engine/async/task_handle.h"
#include "state/order_grouping.h"
#include "state/order_texts.h"
#include "state/testing/order_test_support.h"
#include "store/payments.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;

store::SyncedSettings settingsWithTemplates(std::string orders, std::string payments) {
  store::SyncedSettings row;
  row.id = "s-1";
  row.orderNumberFormat = std::move(orders);
  row.paymentNumberFormat = std::move(payments);
  return row;
}

store::OrderLineRow ledgerOrderRow(std::string id, std::int64_t number) {
  store::OrderLineRow row;
  row.orderId = std::move(id);
  row.customerId = "c-1";
  row.date = "2025-06-15";
  row.status = "confirmed";
  row.number = number;
  row.fulfillmentMode = "van";
  row.productId = "p";
  row.qty = 1;
  return row;
}

// Enough rows that grouping them takes the blocking pool a while: the test thread can act while
// they are being grouped.
std::vector<store::OrderLineRow> manyOrderRows(std::int64_t count) {
  std::vector<store::OrderLineRow> rows;
  rows.reserve(static_cast<std::size_t>(count));
  for (std::int64_t n = 1; n <= count; ++n) {
    rows.push_back(ledgerOrderRow("o-" + std::to_string(n), n));
  }
  return rows;
}

class OrderMirror : public test::ShopFixture {
 protected:
  void startWatches() {
    state().startWatchTask(state().orderSyncTask, &AppState::runOrderSync);
    state().startWatchTask(state().paymentSyncTask, &AppState::runPaymentSync);
  }

  // Waits until both mirrors hold what grouping the store's current rows from scratch gives.
  ::testing::AssertionResult mirrorsTheStore() {
    const auto orderRows = app.run(app.store().loadOrders());
    const auto paymentRows = app.run(app.store().loadPayments());
    const auto orders = groupNumberedOrderRows(orderRows, state().tenant->orderNumberFormat);
    const auto payments = groupPaymentRows(paymentRows, state().tenant->paymentNumberFormat);
    const bool same = app.waitUntil(
        [&] {
          return state().sessionOrders.get() == orders.orders &&
                 state().lastOrderNumbers == orders.numbers &&
                 state().sessionPayments.get() == payments &&
                 state().lastPaymentRows.size() == paymentRows.size();
        });
    if (same) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the mirrors differ from a full regroup";
  }

  void pay(const std::string& id, double amount, std::optional<std::string> orderId) {
    app.run(app.store().insertPayment(
        store::NewPayment{id, "shop", "2025-06-02", amount, "نقدي", "", "rep-7", orderId}));
  }
};

TEST_F(OrderMirror, EveryKindOfWriteEndsInWhatAFullRegroupGives) {
  state().applySyncedSettings(settingsWithTemplates("INV-{N:4}", "R-{N}"));
  startWatches();
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"a van draft and a delivery order, same day",
       [&] {
         place("a", "pending", "van", true, {{"p", 2, 10.0, ""}});
         place("b", "confirmed", "delivery");
       }},
      {"the draft confirmed",
       [&] {
         state().confirmPendingOrder(order("a"), "shop");
         ASSERT_TRUE(toastShown(kToastOrderConfirmed));
       }},
      {"the confirmed order edited",
       [&] {
         ASSERT_TRUE(app.run(state().editOrder(order("a"), "shop",
                                               {{"p", 1, 11.0, "أخير"}, {"q", 4, 5.0, ""}},
                                               "ملاحظة", true, 2)));
       }},
      {"the van order delivered",
       [&] {
         state().deliverOrder(order("a"), "shop");
         ASSERT_TRUE(toastShown(kToastDeliveryRecorded));
       }},
      {"the delivery order cancelled",
       [&] {
         state().cancelOrder(order("b"));
         ASSERT_TRUE(toastShown(kToastOrderCancelled));
       }},
      {"payments written",
       [&] {
         pay("pay-1", 20, "a");
         pay("pay-2", 5, std::nullopt);
       }},
      {"the server numbers an order and a payment",
       [&] {
         app.exec("UPDATE commerce_orders SET number = 41 WHERE id = 'a'");
         app.exec("UPDATE commerce_payments SET number = 9 WHERE id = 'pay-1'");
       }},
      {"server rows of another customer, older and newer, one without items",
       [&] {
         app.exec(
             "INSERT INTO commerce_orders (id, customer_id, order_date, status, number, "
             "fulfillment_mode) VALUES ('srv-old', 'other', '2025-01-01', 'delivered', 3, 'van'), "
             "('srv-new', 'other', '2025-07-01', 'odd', 4, 'delivery'), "
             "('srv-empty', 'shop', '2025-06-01', 'pending', NULL, 'van')");
         app.exec(
             "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price) "
             "VALUES ('i-1', 'srv-old', 'p', 2, 9.5), ('i-2', 'srv-new', 'q', 1, NULL), "
             "('i-3', 'srv-new', 'p', 3, 10)");
       }},
      {"the server deletes an order, an item and a payment",
       [&] {
         app.exec("DELETE FROM commerce_order_items WHERE order_id = 'srv-old'");
         app.exec("DELETE FROM commerce_orders WHERE id = 'srv-old'");
         app.exec("DELETE FROM commerce_order_items WHERE id = 'i-2'");
         app.exec("DELETE FROM commerce_payments WHERE id = 'pay-2'");
       }},
      {"both number templates change",
       [&] { state().applySyncedSettings(settingsWithTemplates("N{N:2}", "P{N:3}")); }},
  };
  for (const auto& [what, write] : steps) {
    SCOPED_TRACE(what);
    write();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(mirrorsTheStore());
    app.advance(3s);  // the step's toast goes
  }
  const auto& byCustomer = state().sessionOrders.get();
  ASSERT_EQ(byCustomer.at("other").size(), 1u);
  EXPECT_EQ(byCustomer.at("other").front().number, "N04");
  EXPECT_EQ(byCustomer.at("other").front().status, model::OrderStatus::confirmed);
  EXPECT_EQ(state().sessionPayments->at("shop").front().number, "P009");
}

// A wipe empties the orders mirror; a number template that changes before the watch has read the
// emptied database must not bring the last rep's orders back.
TEST_F(OrderMirror, ATemplateChangeAfterAWipeBringsNoOrdersBack) {
  state().applyOrderRows({ledgerOrderRow("o-1", 1), ledgerOrderRow("o-2", 2)});
  ASSERT_EQ(state().sessionOrders->at("c-1").size(), 2u);
  state().resetSessionState();
  state().applySyncedSettings(settingsWithTemplates("NEW-{N}", "R{N}"));
  EXPECT_TRUE(state().sessionOrders->empty());
}

// The rows were handed to the background with one template and the settings changed it before
// the groups came back: the mirror shows the new numbers, as the settings applier promised.
TEST_F(OrderMirror, AGroupingThatOutlivesItsTemplateIsRedoneWithTheNewOne) {
  state().applySyncedSettings(settingsWithTemplates("OLD-{N}", "R{N}"));
  auto task = engine::spawnTask(app.main().executor(), [self = app.statePtr()] {
    return self->applyOrderRowsInBackground(manyOrderRows(100'000));
  });
  app.poll();  // the grouping is on its way; its answer waits for a later poll
  if (!state().lastOrderNumbers.empty()) GTEST_SKIP() << "the grouping ended within the poll";
  state().applySyncedSettings(settingsWithTemplates("NEW-{N:3}", "R{N}"));
  app.run(task.join());
  const auto& orders = state().sessionOrders->at("c-1");
  ASSERT_EQ(orders.size(), 100'000u);
  EXPECT_EQ(orders[6].number, "NEW-007");
  EXPECT_EQ(orders[7].number, "NEW-008");
  EXPECT_EQ(state().lastOrderNumbers.at("c-1").size(), 100'000u);
}

// A sign-out ends the watches and empties the mirrors; rows that were being grouped then must
// not bring the last rep's orders back.
TEST_F(OrderMirror, ACancelledGroupingLeavesTheMirrorsAlone) {
  auto orders = engine::spawnTask(app.main().executor(), [self = app.statePtr()] {
    return self->applyOrderRowsInBackground(manyOrderRows(100'000));
  });
  std::vector<store::PaymentSyncRow> paymentRows(
      100'000, store::PaymentSyncRow{"pay-1", "c-1", "2025-06-15", 5, "نقدي", "", 3, std::nullopt});
  auto payments = engine::spawnTask(app.main().executor(), [self = app.statePtr(), paymentRows] {
    return self->applyPaymentRowsInBackground(paymentRows);
  });
  app.poll();
  if (!state().lastOrderNumbers.empty() || !state().lastPaymentRows.empty()) {
    GTEST_SKIP() << "a grouping ended within the poll";
  }
  orders.cancel();
  payments.cancel();
  state().resetSessionState();
  app.run(orders.join());
  app.run(payments.join());
  EXPECT_TRUE(state().sessionOrders->empty());
  EXPECT_TRUE(state().lastOrderNumbers.empty());
  EXPECT_TRUE(state().sessionPayments->empty());
  EXPECT_TRUE(state().lastPaymentRows.empty());
}

}  // namespace
}  // namespace dz::state
