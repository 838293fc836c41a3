// The stock mirrors: inventory cache, availability, stock at the sales location, lots, and the
// device's default location.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using testing::AppHarness;

// Derives the name from the id, so "b" becomes "name-b". The id is used twice and therefore
// copied, while the type is moved.
store::SyncedLocation location(std::string id, std::string type, bool active) {
  return {id, "name-" + id, std::move(type), active, ""};
}

TEST(AppStateStockMirror, InventoryRowsBecomeAvailabilityAndSalesLocationStock) {
  AppHarness app;
  AppState& state = app.state();
  // Set before the rows are applied, since they are counted against the location known at that
  // moment. The van is not in this list, yet its stock still counts towards the totals.
  state.syncedLocations.set({location("shop", "store", true)});
  auto withStore = store::SyncedProduct{};
  withStore.id = "p-1";
  withStore.inventoryId = "from-store";
  // A number that no sum of the rows below gives, so a stock left untouched would show.
  withStore.stock = 123;
  auto other = withStore;
  other.id = "p-3";
  auto elsewhere = withStore;  // held only away from the sales location
  elsewhere.id = "p-2";
  // The order is p-1, p-3, p-2, which the checks by position below rely on.
  state.syncedProducts.set({withStore, other, elsewhere});

  state.applyInventoryCacheRows({
      {"i-1", "p-1", "shop", 2},
      {"i-2", "p-1", "shop", 3},  // two rows at one location add up
      {"i-3", "p-1", "van", 4},
      {"i-4", "p-2", "van", 6},
      {"i-5", "p-3", "shop", 0},  // rows of 0 or below count nowhere
      {"i-6", "p-3", "van", -2},
  });

  const auto& availability = state.availabilityByProduct.get();
  // Only p-1 and p-2 have a row above 0; p-3 has 0 and -2 and gets no entry.
  ASSERT_EQ(availability.size(), 2u);
  // 2 + 3 makes 5 in the shop, and the 4 in the van bring the total to 9.
  EXPECT_EQ(availability.at("p-1"), (store::ProductAvailability{9, {{"shop", 5}, {"van", 4}}}));
  EXPECT_EQ(availability.at("p-2").totalQty, 6);
  // The middle number is the stock at the sales location: 5 for p-1, and 0 for p-2, whose 6 pieces
  // are all in the van. An entry with 0 therefore still exists as long as the product has stock
  // somewhere.
  EXPECT_EQ(state.syncedInventory->at("p-1"), (model::InvInfo{0, 5, 24}));
  EXPECT_EQ(state.syncedInventory->at("p-2"), (model::InvInfo{0, 0, 24}));
  EXPECT_FALSE(state.syncedInventory->contains("p-3"));
  // The product itself carries the total over all locations, 9, and not the 5 in the shop.
  EXPECT_EQ(state.syncedProducts->at(0).stock, 9);
  // The id comes from the first row at the sales location, i-1 and not i-2. A row with quantity 0
  // still gives its id, as i-5 does for p-3, while p-2 has no row there and keeps the id it had.
  EXPECT_EQ(state.syncedProducts->at(0).inventoryId, "i-1");
  EXPECT_EQ(state.syncedProducts->at(1).stock, 0);
  EXPECT_EQ(state.syncedProducts->at(1).inventoryId, "i-5");
  EXPECT_EQ(state.syncedProducts->at(2).stock, 6);
  EXPECT_EQ(state.syncedProducts->at(2).inventoryId, "from-store");
}

TEST(AppStateStockMirror, WithoutASalesLocationStockIsZeroAndInventoryIdsStay) {
  AppHarness app;
  AppState& state = app.state();
  store::SyncedProduct p;
  p.id = "p-1";
  p.inventoryId = "from-store";
  state.syncedProducts.set({p});
  state.applyInventoryCacheRows({{"i-1", "p-1", "van", 4}});
  // With no sales location the entry exists but counts 0, while the product below still shows the
  // full 4.
  EXPECT_EQ(state.syncedInventory->at("p-1").stock, 0);
  EXPECT_EQ(state.syncedProducts->front().inventoryId, "from-store");
  EXPECT_EQ(state.syncedProducts->front().stock, 4);
}

TEST(AppStateStockMirror, StockWatchesMirrorTheDatabase) {
  AppHarness app;
  AppState& state = app.state();
  // Starts just these three watches instead of the whole start-up.
  state.startWatchTask(state.locationSyncTask, &AppState::runLocationSync);
  state.startWatchTask(state.inventoryCacheSyncTask, &AppState::runInventoryCacheSync);
  state.startWatchTask(state.lotSyncTask, &AppState::runLotSync);

  app.exec("INSERT INTO commerce_locations (id, name, type, is_active) VALUES "
           "('l-main', 'Main', 'store', 1)");
  app.exec("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
           "('inv-1', 'p-a', 'l-main', 7)");
  // lot-0 has nothing remaining and must stay out of the mirror, which is why one lot is expected
  // below.
  app.exec("INSERT INTO commerce_inventory_lots "
           "(id, product_id, location_id, unit_cost, qty_remaining, received_at) VALUES "
           "('lot-1', 'p-a', 'l-main', 1.5, 7, '2025-06-01'), "
           "('lot-0', 'p-a', 'l-main', 1.0, 0, '2025-05-01')");
  // The three watches deliver independently, so one wait covers them all. It asks only whether p-a
  // is present, because its stock may have been counted before the location was bound.
  ASSERT_TRUE(app.waitUntil([&] {
    return state.syncedInventory->contains("p-a") && state.inventoryLots->size() == 1 &&
           !state.syncedLocations->empty();
  }));
  EXPECT_EQ(state.inventoryLots->front().id, "lot-1");
  // The location mirror bound the device to the store location, and the next cache result
  // counts the stock there.
  EXPECT_EQ(state.tenant->boundLocationId, "l-main");
  app.exec("UPDATE commerce_inventory SET qty = 9 WHERE id = 'inv-1'");
  ASSERT_TRUE(app.waitUntil([&] { return state.syncedInventory->at("p-a").stock == 9; }));
}

TEST(AppStateStockMirror, DefaultLocationBinding) {
  struct Case {
    std::string bound;
    std::vector<store::SyncedLocation> locations;
    std::string expected;
  };
  // An active store wins even when listed second. With no store the active warehouse listed first
  // is taken, and an inactive store is not taken at all.
  const std::vector<Case> cases{
      {"", {location("a", "warehouse", true), location("b", "store", true)}, "b"},
      {"", {location("a", "warehouse", true), location("b", "van", true)}, "a"},
      {"", {location("a", "store", false)}, ""},
      {"gone", {location("b", "store", true)}, "gone"},  // a binding is never replaced
  };
  for (const auto& c : cases) {
    AppHarness app;
    AppState& state = app.state();
    model::TenantSettings tenant;
    tenant.boundLocationId = c.bound;
    state.tenant.set(tenant);
    // Clears whatever is stored so far, so a value found afterwards can only have been written by
    // applyLocationRows.
    app.preferences().remove("dazoruCommerce.tenant");
    state.applyLocationRows(c.locations);
    EXPECT_EQ(state.tenant->boundLocationId, c.expected);
    const auto stored = app.preferences().get("dazoruCommerce.tenant");
    if (c.expected != c.bound) {
      // Must stop the test on failure, since the next line dereferences the value.
      ASSERT_TRUE(stored);
      EXPECT_EQ((*stored)["boundLocationId"], c.expected);
    } else {
      EXPECT_FALSE(stored);  // nothing bound, nothing written
    }
  }
}

}  // namespace
}  // namespace dz::state
