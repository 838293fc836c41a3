#pragma once
// For the customer screens' tests: an app state over a real store file with its store ready, a
// context over it, and builders for shops, orders and payments placed straight into the
// registry and the mirrors. Test-only; GUI thread only.
#include <QCoreApplication>

#include <memory>
#include <string>
#include <vector>

#include "model/day_text.h"
#include "model/domain_types.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"

namespace dz::ui::testing {

inline model::Shop makeShop(std::string id, std::string name, std::string area = "",
                            std::string contact = "") {
  model::Shop shop;
  shop.id = std::move(id);
  shop.name = std::move(name);
  shop.area = std::move(area);
  shop.contact = std::move(contact);
  shop.l = 0.6;
  shop.c = 0.1;
  shop.h = 200;
  return shop;
}

// An order of one line worth `amount` (quantity 1 at that unit price).
inline model::Order makeOrder(std::string id, std::string date, model::OrderStatus status,
                              double amount, double discount = 0) {
  model::Order order;
  order.id = std::move(id);
  order.date = std::move(date);
  order.status = status;
  order.items = {model::OrderItem{"p", 1, amount, ""}};
  order.discount = discount;
  return order;
}

inline model::Payment makePayment(std::string id, std::string date, double amount,
                                  std::string method = "نقدًا") {
  model::Payment payment;
  payment.id = std::move(id);
  payment.date = std::move(date);
  payment.amount = amount;
  payment.method = std::move(method);
  return payment;
}

class CustomersFixture {
 public:
  CustomersFixture() : context(harness.statePtr(), nullptr) {
    state().isStoreReady.set(true);
    state().customerLoad.set(state::AppState::SyncLoad::loaded);
  }
  ~CustomersFixture() { model::setCatalogShops({}); }

  state::AppState& state() { return harness.state(); }

  // The registry and the customer rows (for a payment's foreign key), in this order.
  void setShops(const std::vector<model::Shop>& shops) {
    for (const auto& shop : shops) {
      harness.exec("INSERT OR REPLACE INTO commerce_customers (id, name) VALUES ('" + shop.id +
                   "', '" + shop.name + "')");
    }
    model::setCatalogShops(shops);
  }
  void setOrders(const std::string& shopId, std::vector<model::Order> orders) {
    state::AppState::mutate(state().sessionOrders,
                            [&](auto& map) { map[shopId] = std::move(orders); });
  }
  void setPayments(const std::string& shopId, std::vector<model::Payment> payments) {
    state::AppState::mutate(state().sessionPayments,
                            [&](auto& map) { map[shopId] = std::move(payments); });
  }
  // The day `days` before the harness's today, as day text.
  std::string daysAgo(int days) {
    return model::dayString(state().now() - std::chrono::hours(24 * days));
  }
  // Runs the queued refreshes of the view-models and what the app state has ready.
  void settle() {
    for (int i = 0; i < 3; ++i) {
      QCoreApplication::processEvents();
      harness.poll();
    }
  }

  state::testing::AppHarness harness;
  AppContext context;
};

}  // namespace dz::ui::testing
