// The derived views: rep, active customer, balance, sync pill, sales location, stock sources
// and shortage.
#include <gtest/gtest.h>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using testing::AppHarness;

store::SyncedLocation location(std::string id, std::string name, std::string type, bool active) {
  return store::SyncedLocation{std::move(id), std::move(name), std::move(type), active, ""};
}

// The single line has quantity 1, so the order's value before discount equals `unitPrice`. The id
// is built from the price, for example "o-5.000000", so two orders with the same price in one test
// would share an id.
model::Order order(model::OrderStatus status, double unitPrice, double discount) {
  model::Order o;
  o.id = "o-" + std::to_string(unitPrice);
  o.status = status;
  o.discount = discount;
  o.items = {model::OrderItem{"p1", 1, unitPrice, ""}};
  return o;
}

TEST(AppStateViews, RepComesFromTheRoster) {
  AppHarness app;
  AppState& state = app.state();
  app.addRosterEntry({.id = "rep-1", .name = "سامي"});
  app.addRosterEntry({.id = "", .name = "nobody"});

  // Nothing is selected yet, so a filled roster alone must not produce an agent.
  EXPECT_FALSE(state.currentAgent());
  state.currentAgentId.set("rep-1");
  ASSERT_TRUE(state.currentAgent());
  EXPECT_EQ(state.currentAgent()->name, "سامي");
  EXPECT_EQ(state.repName("rep-1"), "سامي");
  EXPECT_EQ(state.repName(""), "");  // even with a roster entry whose id is empty

  // An id that has left the roster gives no agent and an empty name; the rep found before must not
  // linger.
  state.currentAgentId.set("rep-gone");
  EXPECT_FALSE(state.currentAgent());
  EXPECT_EQ(state.repName("rep-gone"), "");
}

TEST(AppStateViews, ActiveCustomerViews) {
  AppHarness app;
  AppState& state = app.state();
  // The customer list lives in the model registry rather than in AppState, so it is filled through
  // a free function, while carts, orders and payments are AppState maps keyed by the same shop id.
  model::setCatalogShops({model::Shop{.id = "shop-1", .name = "Corner"}});
  state.carts.set({{"shop-1", {{"p1", 2}}}});
  state.sessionOrders.set({{"shop-1", {order(model::OrderStatus::confirmed, 5, 0)}}});
  state.sessionPayments.set({{"shop-1", {model::Payment{.id = "pay-1", .amount = 3}}}});

  // Covers no tab at all and a tab whose id matches no customer. The maps hold data for shop-1
  // only, so each view has to answer with an empty result instead of failing on the missing key.
  for (const std::string tab : {"", "shop-unknown"}) {
    state.activeTab.set(tab);
    EXPECT_FALSE(state.activeShop());
    EXPECT_TRUE(state.activeCart().empty());
    EXPECT_TRUE(state.activeShopOrders().empty());
    EXPECT_TRUE(state.activeShopPayments().empty());
  }
  state.activeTab.set("shop-1");
  ASSERT_TRUE(state.activeShop());
  EXPECT_EQ(state.activeShop()->name, "Corner");
  EXPECT_EQ(state.activeCart().at("p1"), 2);
  EXPECT_EQ(state.activeShopOrders().size(), 1u);
  EXPECT_EQ(state.activeShopPayments().front().id, "pay-1");
}

TEST(AppStateViews, BalanceCountsDeliveredAndConfirmedOrdersLessAllPayments) {
  AppHarness app;
  AppState& state = app.state();
  state.sessionOrders.set({{"shop-1",
                            {order(model::OrderStatus::delivered, 100, -5),
                             order(model::OrderStatus::confirmed, 80, 150),
                             order(model::OrderStatus::pending, 50, 0),
                             order(model::OrderStatus::cancelled, 40, 0)}}});
  state.sessionPayments.set({{"shop-1", {model::Payment{.amount = 30, .pending = true}}}});
  // The delivered order counts 100, since a negative discount adds nothing. The confirmed one
  // counts 0, since a discount of 150 on 80 stops at zero instead of giving -70. Pending and
  // cancelled orders are left out, but the pending payment of 30 is deducted: 100 + 0 - 30 = 70.
  EXPECT_DOUBLE_EQ(state.balance("shop-1").value(), 70);

  state.sessionPayments.set({{"shop-1", {model::Payment{.amount = 130}}}});
  // 100 - 130 = -30: the balance itself is not held at zero, unlike the value of a single order.
  EXPECT_DOUBLE_EQ(state.balance("shop-1").value(), -30);
  EXPECT_DOUBLE_EQ(state.balance("shop-2").value(), 0);
}

TEST(AppStateViews, CartUnits) {
  AppHarness app;
  AppState& state = app.state();
  state.carts.set({{"shop-1", {{"a", 2}, {"b", 3}}}});
  // Quantities are summed, 2 + 3 = 5; counting lines would give 2.
  EXPECT_EQ(state.cart("shop-1"), 5);
  EXPECT_EQ(state.cart("shop-2"), 0);
}

TEST(AppStateViews, SyncPillFollowsTheRulesInOrder) {
  // Six inputs followed by the expected pill code. The failure message prints the inputs in this
  // same order, which identifies the failing row.
  struct Case {
    bool online, connecting, reachable, sessionReady, error;
    std::int64_t queued;
    int code;
  };
  // Together the rows fix one order of checks. Online: 3 with an error, else 1 with uploads
  // queued, else 0. Offline: 2 while connecting, then 5 when unreachable, then 3 with an error,
  // then 4 when the session is ready and 5 when it is not.
  const std::vector<Case> cases{
      {true, false, true, true, true, 3, 3},     // online with an error and uploads queued
      {true, false, true, true, false, 4, 1},    // online, uploads queued
      {true, true, false, false, false, 0, 0},   // online: connecting and reachability ignored
      {false, true, true, false, true, 0, 2},    // connecting beats the error
      {false, false, false, true, true, 0, 5},   // unreachable beats the error
      {false, false, true, true, true, 0, 3},    // reachable with an error
      {false, false, true, true, false, 9, 4},   // ready; the queue is not consulted offline
      {false, false, true, false, false, 0, 5},  // session not ready
  };
  AppHarness app;
  AppState& state = app.state();
  // One state serves every row, so all six inputs are set each time; an input left out would keep
  // its value from the row before.
  for (const auto& c : cases) {
    state.online.set(c.online);
    state.connecting.set(c.connecting);
    state.reachable.set(c.reachable);
    state.sessionReady.set(c.sessionReady);
    state.lastSyncError.set(c.error ? std::optional<std::string>("boom") : std::nullopt);
    state.queueCount.set(c.queued);
    EXPECT_EQ(state.syncPillState(), c.code)
        << c.online << c.connecting << c.reachable << c.sessionReady << c.error << c.queued;
  }
}

TEST(AppStateViews, SalesLocationAndItsStock) {
  AppHarness app;
  AppState& state = app.state();
  // The total of 9 matches no single location, so the 5 expected from storeStock below can only
  // come from the "shop" entry.
  state.availabilityByProduct.set(
      {{"p1", store::ProductAvailability{9, {{"van", 4}, {"shop", 5}, {"depot", 7}}}}});

  struct Case {
    std::string bound;
    std::vector<store::SyncedLocation> locations;
    std::string expected;
  };
  // In the first case the bound location wins although an active store stands before it in the
  // list.
  const std::vector<Case> cases{
      {"van",
       {location("depot", "A", "warehouse", true), location("shop", "B", "store", true),
        location("van", "C", "van", true)},
       "van"},
      // Bound but inactive: the first active store location.
      {"van",
       {location("depot", "A", "warehouse", true), location("shop", "B", "store", true),
        location("van", "C", "van", false)},
       "shop"},
      // Bound to an unknown id, and no active store: the first active location.
      {"ghost",
       {location("shop", "A", "store", false), location("depot", "B", "warehouse", true)},
       "depot"},
      {"", {location("shop", "A", "store", false)}, ""},
  };
  // The list is set directly, not through applyLocationRows, which would also bind a default
  // location to an unbound tenant.
  for (const auto& c : cases) {
    model::TenantSettings tenant;
    tenant.boundLocationId = c.bound;
    state.tenant.set(tenant);
    state.syncedLocations.set(c.locations);
    EXPECT_EQ(state.storeLocationId(), c.expected);
  }
  EXPECT_EQ(state.storeStock("p1"), 0);  // no active location
  // The last case left the tenant unbound, so the one active store becomes the sales location.
  state.syncedLocations.set({location("shop", "Main", "store", true)});
  EXPECT_EQ(state.storeStock("p1"), 5);
  EXPECT_EQ(state.storeStock("p2"), 0);
  EXPECT_EQ(state.locationName("shop"), "Main");
  EXPECT_EQ(state.locationName("nowhere"), "");
}

// A line's source is its own override, else the customer's cart choice, else the sales location.
// Empty text differs by level: an empty cart choice falls through to the sales location, while an
// empty override is an answer in itself.
TEST(AppStateViews, StockSourcesAndOverrides) {
  AppHarness app;
  AppState& state = app.state();
  state.syncedLocations.set({location("shop", "Main", "store", true)});
  state.activeTab.set("shop-1");

  EXPECT_EQ(state.activeCartSource(), "shop");
  state.cartSourceByShop.set({{"shop-1", ""}, {"shop-2", "van"}});
  EXPECT_EQ(state.activeCartSource(), "shop");  // empty choice: the sales location
  EXPECT_EQ(state.activeCartSource("shop-2"), "van");
  EXPECT_EQ(state.lineSource("p1", "shop-2"), "van");

  int notifications = 0;
  auto counting = state.lineSourceOverrideByShop.observe([&](const auto&) { ++notifications; });
  state.setLineSource("depot", "p1", "shop-2");
  state.setLineSource("", "p2", "shop-2");
  // One notification per call, both when the first override creates the entry for shop-2 and when
  // the second adds to it.
  EXPECT_EQ(notifications, 2);
  EXPECT_EQ(state.lineSource("p1", "shop-2"), "depot");
  EXPECT_EQ(state.lineSource("p2", "shop-2"), "");  // stored empty text is kept

  // nullopt removes an override, unlike "", so p1 returns to the cart's source.
  state.setLineSource(std::nullopt, "p1", "shop-2");
  EXPECT_EQ(state.lineSource("p1", "shop-2"), "van");
  state.setLineSource(std::nullopt, "p2", "shop-2");
  // Removing the last override also removes the customer's entry, so no empty inner map stays
  // behind.
  EXPECT_FALSE(state.lineSourceOverrideByShop->contains("shop-2"));

  state.setLineSource("van", "p3");  // the active customer by default
  EXPECT_EQ(state.lineSourceOverrideByShop->at("shop-1").at("p3"), "van");
}

TEST(AppStateViews, ShortageReadsTheInventoryRowsOfEachLineSource) {
  AppHarness app;
  AppState& state = app.state();
  state.syncedLocations.set({location("shop", "Main", "store", true)});
  state.activeTab.set("shop-1");
  state.inventoryCache.set({
      {"i1", "p1", "shop", 2},
      {"i2", "p1", "shop", 3},  // rows of one product and location add up
      {"i3", "p2", "van", 1},
  });

  state.carts.set({{"shop-1", {{"p1", 5}, {"p9", 0}, {"p8", -2}}}});
  EXPECT_FALSE(state.cartHasStockShortage());  // 5 of 5; lines ≤ 0 never short
  // 6 wanted against 2 + 3 = 5 held at the sales location.
  state.carts.set({{"shop-1", {{"p1", 6}}}});
  EXPECT_TRUE(state.cartHasStockShortage());

  state.carts.set({{"shop-1", {{"p2", 1}}}});
  EXPECT_TRUE(state.cartHasStockShortage());  // no p2 row at the sales location
  // The override moves the check to the van, whose single unit covers the single unit wanted.
  state.setLineSource("van", "p2");
  EXPECT_FALSE(state.cartHasStockShortage());
  state.setLineSource("", "p2");
  state.carts.set({{"shop-1", {{"p2", 50}}}});
  EXPECT_FALSE(state.cartHasStockShortage());  // an empty source is skipped
  // A customer without a cart has no lines that could be short.
  EXPECT_FALSE(state.cartHasStockShortage("shop-2"));
}

}  // namespace
}  // namespace dz::state
