#pragma once
// Orders and payments written straight into the harness's database file, their amounts given as
// the SQL the file is to hold: "9e999" stores an infinity (as a sync writing that number does),
// "1e300" a number no currency holds. For the tests of what the app makes of a corrupt row.
// Test-only; test thread only.
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state::testing {

// A delivered order of one line, `qty` units at `unitPrice`, less `discount`.
struct RawOrder {
  std::string id;
  std::string unitPrice = "10";
  std::string discount = "0";
  std::string status = "delivered";
  std::int64_t qty = 1;
};

struct RawPayment {
  std::string id;
  std::string amount = "5";
};

// Writes a customer and its rows as synced rows (nothing queued for upload), dated `date`.
inline void writeRawRows(AppHarness& app, const std::string& customerId, const std::string& name,
                         const std::string& date, const std::vector<RawOrder>& orders,
                         const std::vector<RawPayment>& payments) {
  app.run(app.store().db()->writeTransaction([&](engine::Transaction& tx) {
    tx.execute("INSERT INTO commerce_customers (id, name) VALUES (?, ?)", {customerId, name});
    for (const RawOrder& order : orders) {
      tx.execute("INSERT INTO commerce_orders (id, customer_id, order_date, status, discount) "
                 "VALUES (?, ?, ?, ?, " + order.discount + ")",
                 {order.id, customerId, date, order.status});
      tx.execute("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, "
                 "unit_price) VALUES (?, ?, 'p', ?, " + order.unitPrice + ")",
                 {order.id + "-1", order.id, order.qty});
    }
    for (const RawPayment& payment : payments) {
      tx.execute("INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method) "
                 "VALUES (?, ?, ?, " + payment.amount + ", 'نقدًا')",
                 {payment.id, customerId, date});
    }
    tx.execute("DELETE FROM ks_crud");
  }));
}

// Whether the shop registry knows `customerId` and the mirrors hold `orders` orders and
// `payments` payments of it.
inline bool mirrorsHold(AppState& state, const std::string& customerId, std::size_t orders,
                        std::size_t payments) {
  const auto ordersOf = state.sessionOrders->find(customerId);
  const auto paymentsOf = state.sessionPayments->find(customerId);
  const std::size_t orderCount =
      ordersOf == state.sessionOrders->end() ? 0 : ordersOf->second.size();
  const std::size_t paymentCount =
      paymentsOf == state.sessionPayments->end() ? 0 : paymentsOf->second.size();
  return model::catalogShopIndex().contains(customerId) && orderCount == orders &&
         paymentCount == payments;
}

// Starts every watch that mirrors the file into the state as a signed-in session does: the
// locations, the catalogue, the stock counts, the lots, the orders, the payments and the
// customers.
inline void startMirrorWatches(AppState& state) {
  state.startWatchTask(state.locationSyncTask, &AppState::runLocationSync);
  state.startWatchTask(state.catalogSyncTask, &AppState::runCatalogSync);
  state.startWatchTask(state.inventoryCacheSyncTask, &AppState::runInventoryCacheSync);
  state.startWatchTask(state.lotSyncTask, &AppState::runLotSync);
  state.startWatchTask(state.orderSyncTask, &AppState::runOrderSync);
  state.startWatchTask(state.paymentSyncTask, &AppState::runPaymentSync);
  state.restartCustomerWatch();
}

// Starts the customer, order and payment watches and waits until the mirrors hold `orders`
// orders and `payments` payments of `customerId` (mirrorsHold).
inline bool loadRawRows(AppHarness& app, const std::string& customerId, std::size_t orders,
                        std::size_t payments) {
  AppState& state = app.state();
  state.restartCustomerWatch();
  state.startWatchTask(state.orderSyncTask, &AppState::runOrderSync);
  state.startWatchTask(state.paymentSyncTask, &AppState::runPaymentSync);
  return app.waitUntil([&] { return mirrorsHold(state, customerId, orders, payments); });
}

}  // namespace dz::state::testing
