// The road of one order, headless: the app state over a store connected to the loopback
// platform, a cart confirmed, the order with its items, line sources, movements and queued
// changes written locally, then uploaded by the sync client through the backend connector and
// found on the platform.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "devserver/dev_server.h"
#include "engine/db/connect_options.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/sync/sync_connect.h"
#include "model/registries.h"
#include "services/connector/backend_connector.h"
#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

devserver::DevServerOptions unseeded() {
  devserver::DevServerOptions options;
  options.seedPath = std::nullopt;
  return options;
}

testing::AppHarness::Options at(const devserver::DevServer& server) {
  testing::AppHarness::Options options;
  options.platformBaseURL = server.baseUrl();
  return options;
}

boost::asio::awaitable<std::optional<services::RepAccessToken>> signedInRep() {
  co_return services::RepAccessToken{"rep-1", "access-1"};
}

class OrderRoadE2E : public ::testing::Test {
 protected:
  OrderRoadE2E() {
    auto& data = server.data();
    std::vector<std::string> tables;
    for (const auto& [table, columns] : data.tables()) tables.push_back(table);
    data.defineBucket("global", 3, tables);
    data.putRow("commerce_locations",
                {{"id", "van"}, {"name", "Van"}, {"type", "store"}, {"is_active", 1}});
    data.putRow("commerce_customers", {{"id", "shop"}, {"name", "بقالة النور"}});
    data.putRow("commerce_products", {{"id", "p"}, {"name", "زيت"}, {"packaging", "كرتون"}});
    data.putRow("commerce_products", {{"id", "q"}, {"name", "أرز"}, {"packaging", "كيس"}});
    data.putRow("commerce_product_prices", {{"id", "pp"}, {"product_id", "p"}, {"price", 12.0}});
    data.putRow("commerce_product_prices", {{"id", "pq"}, {"product_id", "q"}, {"price", 4.0}});
    data.putRow("commerce_inventory_lots",
                {{"id", "lot-p"}, {"product_id", "p"}, {"location_id", "van"}, {"unit_cost", 1.5},
                 {"qty_received", 10}, {"qty_remaining", 10}, {"received_at", "2024-01-01"}});
    data.putRow("commerce_inventory",
                {{"id", "inv-p"}, {"product_id", "p"}, {"location_id", "van"}, {"qty", 10}});
  }

  ~OrderRoadE2E() override { app.run(app.store().db()->disconnect()); }

  std::string text(const std::string& sql) {
    const auto values = app.texts(sql);
    return values.empty() ? std::string("<none>") : values.front();
  }

  devserver::DevServer server{unseeded()};
  testing::AppHarness app{at(server)};
};

TEST_F(OrderRoadE2E, AConfirmedCartReachesThePlatform) {
  // Connect the store's database to the platform, with short pauses so the test waits for the
  // road and not for throttles, and let the first sync bring the catalogue and the stock in.
  auto database = std::dynamic_pointer_cast<engine::DarireruDatabaseImpl>(app.store().db());
  ASSERT_TRUE(database);
  auto connector = std::make_shared<services::connector::DazoruBackendConnector>(
      signedInRep, app.endpoints(), [] { return true; });
  app.run(engine::connect(database, connector,
                          engine::ConnectOptions(engine::ConnectOptions::Seconds(0.01),
                                                 engine::ConnectOptions::Seconds(0.05))));
  app.run(database->waitForFirstSync());

  AppState& state = app.state();
  app.run(state.start());
  ASSERT_TRUE(app.waitUntil([&] {
    return state.syncedProducts->size() == 2 && state.inventoryLots->size() == 1 &&
           state.syncedLocations->size() == 1 && model::catalogShopIndex().count("shop") == 1;
  }));
  state.isStoreReady.set(true);
  state.currentAgentId.set("rep-1");

  // Three of p at a price below the list price and two of q, with a discount, confirmed.
  state.selectCustomer("shop");
  state.setQty("p", 3);
  state.setQty("q", 2);
  state.setPriceOverride(11.0, "p");
  state.setDiscount(1.0);
  const std::optional<std::string> orderId =
      state.placeOrderFromCart(model::OrderStatus::confirmed);
  ASSERT_TRUE(orderId.has_value());
  EXPECT_TRUE(state.activeCart().empty());
  ASSERT_TRUE(app.waitUntil([&] { return state.lastPlacedOrderId.get() == orderId; }));

  // Written locally: the order, its two items, a source per line, the sale of the van's lot
  // and the changes queued for upload (unless the upload loop has already taken them).
  const std::string where = " WHERE order_id = '" + *orderId + "'";
  EXPECT_EQ(text("SELECT status || ' ' || fulfillment_mode || ' ' || discount || ' ' || "
                 "created_by FROM commerce_orders WHERE id = '" + *orderId + "'"),
            "confirmed van 1.0 rep-1");
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || quantity || ':' || unit_price, ' ') "
                 "FROM (SELECT * FROM commerce_order_items" + where + " ORDER BY product_id)"),
            "p:3:11.0 q:2:4.0");
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || location_id, ' ') FROM "
                 "(SELECT * FROM order_line_sources" + where + " ORDER BY product_id)"),
            "p:van q:van");
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || qty, ' ') FROM (SELECT * FROM "
                 "commerce_inventory_movements WHERE type = 'sale' AND ref_id = '" + *orderId +
                 "' ORDER BY product_id)"),
            "p:3 q:2");
  EXPECT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-p'"), "7");
  const std::optional<ReceiptSnapshot>& receipt = state.lastConfirmedReceipt.get();
  ASSERT_TRUE(receipt.has_value());
  EXPECT_DOUBLE_EQ(receipt->subtotal, 44);  // 3 × 12 + 2 × 4
  EXPECT_DOUBLE_EQ(receipt->discount, 4);   // 3 below the list price and 1 off the order
  EXPECT_DOUBLE_EQ(receipt->total, 40);

  // Uploaded: the queue drains and the platform holds the order, its lines and its sale.
  ASSERT_TRUE(app.waitUntil(
      [&] {
        return text("SELECT count(*) FROM ks_crud") == "0" &&
               server.data().row("commerce_orders", *orderId).has_value();
      }));
  const json order = *server.data().row("commerce_orders", *orderId);
  EXPECT_EQ(order.at("status"), "confirmed");
  EXPECT_EQ(order.at("customer_id"), "shop");
  EXPECT_EQ(server.data().idsWhere("commerce_order_items", "order_id", *orderId).size(), 2u);
  EXPECT_EQ(server.data().idsWhere("commerce_inventory_movements", "ref_id", *orderId).size(),
            2u);
  EXPECT_EQ(text("SELECT count(*) FROM commerce_upload_deadletter"), "0");
}

}  // namespace
}  // namespace dz::state
