#pragma once
// A small shop for the app state's order and stock tests: an AppHarness whose store holds a van
// and a warehouse, product "p" (price 10, minimum 9) with one van lot of 10 units at cost 1.5,
// product "q" (price 5) without stock, and customer "shop"; the lot and catalogue mirrors match
// the file and the store is marked ready. Orders are written straight through the store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "store/place_order.h"

namespace dz::state::test {

// A tenant in the UTC zone that writes amounts with `currency` at `decimals` and rounds cash to
// the nearest `increment`.
inline model::TenantSettings roundingTenant(std::int64_t decimals, double increment,
                                            const char* currency) {
  model::TenantSettings settings;
  settings.timezone = "UTC";
  settings.currency = currency;
  settings.currencyDecimals = decimals;
  settings.roundingIncrement = increment;
  settings.roundingMode = "nearest";
  return settings;
}

class ShopFixture : public ::testing::Test {
 protected:
  ShopFixture() : ShopFixture(testing::AppHarness::Options{}) {}
  explicit ShopFixture(testing::AppHarness::Options options) : app(std::move(options)) {
    app.exec(
        "INSERT INTO commerce_locations (id, name, type, is_active) VALUES "
        "('van', 'Van', 'van', 1), ('wh', 'Store', 'store', 1)");
    app.exec("INSERT INTO commerce_products (id, name, packaging) VALUES "
             "('p', 'زيت', 'كرتون'), ('q', 'أرز', 'كيس')");
    app.exec(
        "INSERT INTO commerce_product_prices (id, product_id, price, min_price) VALUES "
        "('pp', 'p', 10, 9), ('pq', 'q', 5, NULL)");
    app.exec("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
             "('inv-p', 'p', 'van', 10)");
    app.exec(
        "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
        "qty_received, qty_remaining, received_at) VALUES "
        "('lot-1', 'p', 'van', 1.5, 10, 10, '2024-01-01')");
    app.exec("INSERT INTO commerce_customers (id, name) VALUES ('shop', 'بقالة النور')");
    app.exec("DELETE FROM ks_crud");
    state().inventoryLots.set({store::InventoryLotRow{"lot-1", "p", "van", 1.5, 10, "2024-01-01"}});
    state().syncedProducts.set({syncedProduct("p", "زيت", "كرتون", 10, 9),
                                syncedProduct("q", "أرز", "كيس", 5, std::nullopt)});
    state().isStoreReady.set(true);
  }

  static store::SyncedProduct syncedProduct(std::string id, std::string name, std::string pack,
                                            double price, std::optional<double> minPrice) {
    store::SyncedProduct product;
    product.id = std::move(id);
    product.name = std::move(name);
    product.pack = std::move(pack);
    product.price = price;
    product.minPrice = minPrice;
    return product;
  }

  AppState& state() { return app.state(); }

  // Writes order `id` for "shop" dated `date`, with `items` (by default 3 of "p" at 10 and 1 of
  // "q" at 5), every line sourced from the van (no sources with `withSources` false), consuming
  // nothing.
  void place(const std::string& id, const std::string& status, const std::string& mode,
             bool withSources = true,
             std::vector<store::OrderItemWrite> items = {{"p", 3, 10.0, ""}, {"q", 1, 5.0, ""}},
             const std::string& date = "2025-06-01") {
    store::NewOrder order;
    order.orderId = id;
    order.customerId = "shop";
    order.orderDate = date;
    order.status = status;
    order.createdBy = "rep-7";
    order.fulfillmentMode = mode;
    order.items = std::move(items);
    if (withSources) {
      for (const store::OrderItemWrite& item : order.items) order.lineSources[item.productId] = "van";
    }
    app.run(app.store().db()->writeTransaction(
        [&](engine::Transaction& tx) { store::placeOrder(tx, order); }));
  }

  // Places from the cart, as the rep confirms it, a delivery order for "shop" of one unit of
  // each of `prices` (products "n0", "n1", … at those catalogue prices, summed in that order)
  // under `tenant`, and waits until it is written. Returns its id ("" when it was refused).
  std::string placeOrderOfPrices(const model::TenantSettings& tenant,
                                 const std::vector<double>& prices) {
    state().tenant.set(tenant);
    state().currentAgentId.set("rep-1");
    state().activeTab.set("shop");
    state().cartSourceByShop.set({{"shop", "van"}});
    state().setDraftFulfillmentMode(model::FulfillmentMode::delivery);
    std::vector<store::SyncedProduct> products;
    store::CartQuantities cart;
    for (std::size_t i = 0; i < prices.size(); ++i) {
      const std::string id = "n" + std::to_string(i);
      products.push_back(syncedProduct(id, "صنف " + std::to_string(i), "", prices[i], std::nullopt));
      cart[id] = 1;
    }
    state().syncedProducts.set(std::move(products));
    AppState::mutate(state().carts, [&](auto& m) { m["shop"] = cart; });
    const std::optional<std::string> id = state().placeOrderFromCart(model::OrderStatus::confirmed);
    if (!id) return {};
    app.run(state().cartWriteChains.at("shop").join());
    return *id;
  }

  model::Order order(const std::string& id) {
    const std::optional<model::Order> loaded = app.run(app.store().loadOrder(id));
    EXPECT_TRUE(loaded.has_value()) << id;
    return loaded.value_or(model::Order{});
  }

  std::string text(const std::string& sql) {
    const std::vector<std::string> values = app.texts(sql);
    return values.empty() ? std::string("<none>") : values.front();
  }

  std::string status(const std::string& id) {
    return text("SELECT status FROM commerce_orders WHERE id = '" + id + "'");
  }

  // The van lot's remaining units and the number of sale movements.
  std::string vanStock() {
    return text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-1'") + " " +
           text("SELECT count(*) FROM commerce_inventory_movements WHERE type = 'sale'");
  }

  // Waits until `text` is among the toasts.
  bool toastShown(const std::string& text) {
    return app.waitUntil([&] {
      for (const auto& shown : app.toastTexts()) {
        if (shown == text) return true;
      }
      return false;
    });
  }

  // Waits until every task that holds the state has ended (a toast on screen holds it too, so
  // this also says that no toast was shown since the toasts were last cleared).
  bool settled() {
    return app.waitUntil([&] { return app.statePtr().use_count() == 2; });
  }

  testing::AppHarness app;
};

// Makes every later update or delete of an order fail on the store's write connection, as a
// full disk or a broken file would.
inline void refuseOrderWrites(testing::AppHarness& app) {
  app.exec(
      "CREATE TEMP TRIGGER refuse_order_updates BEFORE UPDATE ON commerce_orders "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  app.exec(
      "CREATE TEMP TRIGGER refuse_order_deletes BEFORE DELETE ON commerce_orders "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
}

// True when one of the "AppState" log lines begins with `prefix`.
inline bool logged(testing::AppHarness& app, const std::string& prefix) {
  for (const std::string& message : app.logMessages()) {
    if (message.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

}  // namespace dz::state::test
