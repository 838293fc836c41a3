// Placing an order from the cart on the app state, over a real store file: what a confirmed van
// order writes, what drafts and delivery orders leave out, the refusals, and the cart put back
// when the write fails.
#include <gtest/gtest.h>

#include <chrono>

#include "model/registries.h"
#include "state/app_state_cart.h"
#include "state/testing/order_test_support.h"
#include "state/order_texts.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;
using Quantities = AppState::Map<std::string, std::int64_t>;

class PlaceOrderState : public test::ShopFixture {
 protected:
  PlaceOrderState() {
    // The shop registry is process-wide: a customers watch of an earlier test may have filled it.
    model::setCatalogShops({});
    state().syncedLocations.set({store::SyncedLocation{"van", "Van", "van", true, ""},
                                 store::SyncedLocation{"wh", "Store", "store", true, ""}});
    state().currentAgentId.set("rep-1");
    state().activeTab.set("shop");
    state().cartSourceByShop.set({{"shop", "van"}});
    model::TenantSettings tenant;
    tenant.timezone = "UTC";
    state().tenant.set(tenant);
  }

  // The cart of "shop": 3 of p at an override of 9.5 with a line note, 2 of q; discount 1 and an
  // order note.
  void fillCart() {
    AppState::mutate(state().carts, [](auto& m) { m["shop"] = {{"p", 3}, {"q", 2}}; });
    AppState::mutate(state().cartNotes, [](auto& m) { m["shop"] = {{"p", "بارد"}}; });
    AppState::mutate(state().priceOverrides, [](auto& m) { m["shop"] = {{"p", 9.5}}; });
    AppState::mutate(state().discounts, [](auto& m) { m["shop"] = 1; });
    AppState::mutate(state().cartOrderNotes, [](auto& m) { m["shop"] = "عاجل"; });
  }

  Quantities cartOf(const std::string& shop) {
    const auto found = state().carts->find(shop);
    return found == state().carts->end() ? Quantities{} : found->second;
  }

  // Waits until the customer's write chain has run everything queued on it.
  void drainChain(const std::string& shop = "shop") {
    app.run(state().cartWriteChains.at(shop).join());
  }
};

TEST_F(PlaceOrderState, AConfirmedVanOrderIsWrittenWithItsSaleAndTheCartEmptiedAtOnce) {
  fillCart();
  AppState::mutate(state().lineSourceOverrideByShop, [](auto& m) { m["shop"] = {{"q", "van"}}; });
  state().draftOrderDate.set("2025-06-10");
  const std::optional<std::string> id = state().placeOrderFromCart(model::OrderStatus::confirmed);
  ASSERT_TRUE(id.has_value());
  // Memory first: the cart is empty before anything is written.
  EXPECT_TRUE(cartOf("shop").empty());
  EXPECT_EQ(state().discounts->at("shop"), 0);
  EXPECT_EQ(state().priceOverrides->count("shop"), 0u);
  EXPECT_EQ(state().cartNotes->count("shop"), 0u);
  EXPECT_EQ(state().cartOrderNotes->count("shop"), 0u);

  ASSERT_TRUE(toastShown(kToastOrderSaved));
  const std::string order = "'" + *id + "'";
  EXPECT_EQ(text("SELECT customer_id || ' ' || order_date || ' ' || status || ' ' || "
                 "fulfillment_mode || ' ' || discount || ' ' || note || ' ' || created_by || ' ' "
                 "|| paid FROM commerce_orders WHERE id = " + order),
            "shop 2025-06-10 confirmed van 1.0 عاجل rep-1 0");
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || quantity || ':' || unit_price || ':' "
                 "|| note, ' ') FROM (SELECT * FROM commerce_order_items WHERE order_id = " +
                 order + " ORDER BY product_id)"),
            "p:3:9.5:بارد q:2:5.0:");
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || location_id, ' ') FROM (SELECT * "
                 "FROM order_line_sources WHERE order_id = " + order + " ORDER BY product_id)"),
            "p:van q:van");
  EXPECT_EQ(vanStock(), "7 2");
  EXPECT_GT(std::stoi(text("SELECT count(*) FROM ks_crud")), 0);
  EXPECT_EQ(state().queueCount.get(), std::stoi(text("SELECT count(*) FROM ks_crud")));

  EXPECT_EQ(state().lastPlacedOrderId.get(), id);
  EXPECT_EQ(state().lastPlacedShopId.get(), "shop");
  EXPECT_EQ(state().lastPlacedStatus.get(), model::OrderStatus::confirmed);
  const std::optional<ReceiptSnapshot>& receipt = state().lastConfirmedReceipt.get();
  ASSERT_TRUE(receipt.has_value());
  EXPECT_EQ(receipt->shopName, "");  // the shop registry is filled by the customers watch
  EXPECT_DOUBLE_EQ(receipt->subtotal, 40);
  EXPECT_DOUBLE_EQ(receipt->discount, 2.5);  // 1.5 below the list price and 1 off the order
  EXPECT_DOUBLE_EQ(receipt->total, 37.5);

  // After the write: the per-line sources go, the cart's stays; the date is today's again.
  EXPECT_EQ(state().lineSourceOverrideByShop->count("shop"), 0u);
  EXPECT_EQ(state().cartSourceByShop->at("shop"), "van");
  EXPECT_EQ(state().draftOrderDate.get(), "2025-06-15");
}

TEST_F(PlaceOrderState, DraftsAndDeliveryOrdersRecordSourcesButConsumeNothing) {
  fillCart();
  const std::optional<std::string> draft = state().placeOrderFromCart(model::OrderStatus::pending);
  ASSERT_TRUE(draft.has_value());
  ASSERT_TRUE(toastShown(kToastDraftSaved));
  EXPECT_EQ(status(*draft), "pending");
  EXPECT_FALSE(state().lastConfirmedReceipt->has_value());
  EXPECT_FALSE(state().lastPlacedOrderId->has_value());

  fillCart();
  state().setDraftFulfillmentMode(model::FulfillmentMode::delivery);
  EXPECT_EQ(app.preferences().get(kLastFulfillmentModeKey), "delivery");
  const std::optional<std::string> delivery =
      state().placeOrderFromCart(model::OrderStatus::confirmed);
  ASSERT_TRUE(delivery.has_value());
  ASSERT_TRUE(toastShown(kToastOrderSaved));
  EXPECT_EQ(text("SELECT status || ' ' || fulfillment_mode FROM commerce_orders WHERE id = '" +
                 *delivery + "'"),
            "confirmed delivery");
  EXPECT_EQ(text("SELECT count(*) FROM order_line_sources"), "4");
  EXPECT_EQ(vanStock(), "10 0");
  EXPECT_EQ(state().draftFulfillmentMode.get(), model::FulfillmentMode::delivery);
}

TEST_F(PlaceOrderState, RefusalsToastAndLeaveTheCartAlone) {
  fillCart();
  AppState::mutate(state().priceOverrides, [](auto& m) { m["shop"]["p"] = 8.99; });
  EXPECT_EQ(state().placeOrderFromCart(model::OrderStatus::confirmed), std::nullopt);
  EXPECT_EQ(app.toastTexts(), (Texts{kToastBelowMinimumPrice}));
  EXPECT_EQ(cartOf("shop"), (Quantities{{"p", 3}, {"q", 2}}));

  state().activeTab.set("");
  AppState::mutate(state().carts, [](auto& m) { m[""] = {{"p", 1}}; });
  EXPECT_EQ(state().placeOrderFromCart(model::OrderStatus::pending), std::nullopt);
  EXPECT_EQ(app.toastTexts(), (Texts{kToastBelowMinimumPrice, kToastChooseCustomerFirst}));
  EXPECT_EQ(text("SELECT count(*) FROM commerce_orders"), "0");
}

TEST_F(PlaceOrderState, AShortageFoundByTheStorePutsTheCartBack) {
  fillCart();
  state().draftOrderDate.set("2025-06-10");
  // The mirror still shows 10 in the lot, the file only 1: the store's guard refuses the sale.
  app.exec("UPDATE commerce_inventory_lots SET qty_remaining = 1 WHERE id = 'lot-1'");
  ASSERT_TRUE(state().placeOrderFromCart(model::OrderStatus::confirmed).has_value());
  EXPECT_TRUE(cartOf("shop").empty());
  // A second placement while the first is pending finds the cart empty, silently.
  EXPECT_EQ(state().placeOrderFromCart(model::OrderStatus::confirmed), std::nullopt);

  ASSERT_TRUE(toastShown(kToastOrderSaveFailed));
  EXPECT_EQ(app.toastTexts(), (Texts{kToastOrderSaveFailed}));
  EXPECT_EQ(cartOf("shop"), (Quantities{{"p", 3}, {"q", 2}}));
  EXPECT_EQ(state().discounts->at("shop"), 1);
  EXPECT_EQ(state().priceOverrides->at("shop"), (AppState::Map<std::string, double>{{"p", 9.5}}));
  EXPECT_EQ(state().cartNotes->at("shop"),
            (AppState::Map<std::string, std::string>{{"p", "بارد"}}));
  EXPECT_EQ(state().cartOrderNotes->at("shop"), "عاجل");
  EXPECT_EQ(state().draftOrderDate.get(), "2025-06-10");  // kept after a failure
  EXPECT_FALSE(state().lastPlacedOrderId->has_value());
  EXPECT_EQ(text("SELECT count(*) FROM commerce_orders"), "0");
  EXPECT_EQ(vanStock(), "1 0");
  drainChain();
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || qty || ':' || note, ' ') FROM "
                 "(SELECT * FROM carts WHERE shop_id = 'shop' ORDER BY product_id)"),
            "p:3:بارد q:2:");
}

TEST_F(PlaceOrderState, LinesAddedWhileTheWriteIsPendingSurviveItsFailure) {
  fillCart();
  app.exec("UPDATE commerce_inventory_lots SET qty_remaining = 1 WHERE id = 'lot-1'");
  ASSERT_TRUE(state().placeOrderFromCart(model::OrderStatus::confirmed).has_value());
  // Before the write has run, the rep starts again with 4 of q.
  AppState::mutate(state().carts, [](auto& m) { m["shop"] = {{"q", 4}}; });
  ASSERT_TRUE(toastShown(kToastOrderSaveFailed));
  drainChain();
  // The new line stays as typed; the placed line that is missing comes back with its note and
  // price, and the saved cart matches the one on screen.
  EXPECT_EQ(cartOf("shop"), (Quantities{{"p", 3}, {"q", 4}}));
  EXPECT_EQ(state().priceOverrides->at("shop").at("p"), 9.5);
  EXPECT_EQ(state().cartNotes->at("shop").at("p"), "بارد");
  EXPECT_EQ(state().discounts->at("shop"), 1);
  EXPECT_EQ(state().cartOrderNotes->at("shop"), "عاجل");
  EXPECT_EQ(text("SELECT group_concat(product_id || ':' || qty, ' ') FROM "
                 "(SELECT * FROM carts WHERE shop_id = 'shop' ORDER BY product_id)"),
            "p:3 q:4");
}

TEST_F(PlaceOrderState, TheOrderDateIsClampedAroundTheTenantsBusinessDay) {
  model::TenantSettings tenant;
  tenant.timezone = "Asia/Tokyo";  // the harness starts at 21:00 on 15 June there
  state().tenant.set(tenant);
  state().draftOrderDate.set("2025-08-01");
  EXPECT_EQ(state().effectiveDraftOrderDate(), "2025-07-15");
  state().draftOrderDate.set("");
  app.advance(7h + 59min);  // 04:59 on the 16th: still the 15th
  EXPECT_EQ(state().effectiveDraftOrderDate(), "2025-06-15");
  app.advance(1min);
  EXPECT_EQ(state().effectiveDraftOrderDate(), "2025-06-16");
}

// An app left open overnight: the draft date the state put there follows the business day; a
// date the rep chose stays.
class DraftDateFollowsDay : public PlaceOrderState {};

TEST_F(DraftDateFollowsDay, TheFirstOrderOfTheMorningIsDatedThatDay) {
  EXPECT_EQ(state().effectiveDraftOrderDate(), "2025-06-15");
  app.advance(24h);  // 12:00 on the 16th, the app never closed
  EXPECT_EQ(state().effectiveDraftOrderDate(), "2025-06-16");
  EXPECT_EQ(AppStateCart(app.statePtr()).orderDate(), "2025-06-16");

  AppState::mutate(state().carts, [](auto& m) { m["shop"] = {{"p", 1}}; });
  const auto first = state().placeOrderFromCart(model::OrderStatus::confirmed);
  ASSERT_TRUE(first.has_value());
  ASSERT_TRUE(toastShown(kToastOrderSaved));
  EXPECT_EQ(text("SELECT order_date FROM commerce_orders WHERE id = '" + *first + "'"),
            "2025-06-16");

  // A date the rep chose is kept across the day's change, and a placement stamps today again.
  AppStateCart(app.statePtr()).setOrderDate("2025-06-14");
  app.advance(24h);
  EXPECT_EQ(state().effectiveDraftOrderDate(), "2025-06-14");
  EXPECT_EQ(AppStateCart(app.statePtr()).orderDate(), "2025-06-14");
  AppState::mutate(state().carts, [](auto& m) { m["shop"] = {{"p", 1}}; });
  const auto second = state().placeOrderFromCart(model::OrderStatus::confirmed);
  ASSERT_TRUE(second.has_value());
  drainChain();
  EXPECT_EQ(text("SELECT order_date FROM commerce_orders WHERE id = '" + *second + "'"),
            "2025-06-14");
  EXPECT_EQ(state().draftOrderDate.get(), "2025-06-17");
  app.advance(24h);
  EXPECT_EQ(state().effectiveDraftOrderDate(), "2025-06-18");
}

// Two van sales placed one right after the other, before the lot mirror has caught up with the
// first: the second plans from what the first left.
class BackToBackVanSales : public PlaceOrderState {
 protected:
  BackToBackVanSales() {
    // lot-1 (older) holds 3, lot-2 holds 5.
    app.exec("UPDATE commerce_inventory_lots SET qty_remaining = 3 WHERE id = 'lot-1'");
    app.exec(
        "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
        "qty_received, qty_remaining, received_at) VALUES "
        "('lot-2', 'p', 'van', 2.0, 5, 5, '2024-02-01')");
    app.exec("UPDATE commerce_inventory SET qty = 8 WHERE id = 'inv-p'");
    state().inventoryLots.set(
        {store::InventoryLotRow{"lot-1", "p", "van", 1.5, 3, "2024-01-01"},
         store::InventoryLotRow{"lot-2", "p", "van", 2.0, 5, "2024-02-01"}});
  }

  std::optional<std::string> sell(std::int64_t qty) {
    AppState::mutate(state().carts, [&](auto& m) { m["shop"] = {{"p", qty}}; });
    return state().placeOrderFromCart(model::OrderStatus::confirmed);
  }

  std::string lots() {
    return text("SELECT group_concat(id || ':' || qty_remaining, ' ') FROM (SELECT * FROM "
                "commerce_inventory_lots ORDER BY id)");
  }

  std::string consumed(const std::string& orderId) {
    return text(
        "SELECT group_concat(c.lot_id || ':' || c.qty, ' ') FROM "
        "commerce_inventory_lot_consumptions c JOIN commerce_inventory_movements m ON "
        "m.id = c.movement_id WHERE m.ref_id = '" + orderId + "'");
  }
};

TEST_F(BackToBackVanSales, TheSecondSaleNeverPlansTheLotsTheFirstTook) {
  const auto first = sell(3);
  const auto second = sell(3);  // the mirror still shows lot-1 full
  ASSERT_TRUE(first && second);
  drainChain();
  EXPECT_EQ(app.toastTexts(), (Texts{kToastOrderSaved, kToastOrderSaved}));
  EXPECT_EQ(consumed(*first), "lot-1:3");
  EXPECT_EQ(consumed(*second), "lot-2:3");
  EXPECT_EQ(lots(), "lot-1:0 lot-2:2");

  // A mirror read after both commits shows what they took: nothing is taken off it twice.
  state().inventoryLots.set(
      {store::InventoryLotRow{"lot-1", "p", "van", 1.5, 0, "2024-01-01"},
       store::InventoryLotRow{"lot-2", "p", "van", 2.0, 2, "2024-02-01"}});
  const auto third = sell(2);
  ASSERT_TRUE(third.has_value());
  drainChain();
  EXPECT_EQ(consumed(*third), "lot-2:2");
  EXPECT_EQ(lots(), "lot-1:0 lot-2:0");
}

TEST_F(BackToBackVanSales, WithTheLotWatchRunningEverySaleIsWritten) {
  state().startWatchTasks();
  ASSERT_TRUE(app.waitUntil([&] { return state().syncedProducts->size() == 2; }));
  const auto first = sell(3);
  const auto second = sell(3);
  ASSERT_TRUE(first && second);
  drainChain();
  // Once the watch has caught up, the next sale plans from the file's lots.
  ASSERT_TRUE(app.waitUntil([&] {
    const auto& mirror = state().inventoryLots.get();
    std::int64_t held = 0;
    for (const auto& lot : mirror) held += lot.qtyRemaining;
    return held == 2 && state().lotsForPlanning() == mirror;
  }));
  const auto third = sell(2);
  ASSERT_TRUE(third.has_value());
  drainChain();
  EXPECT_EQ(app.toastTexts(), (Texts{kToastOrderSaved, kToastOrderSaved, kToastOrderSaved}));
  EXPECT_EQ(lots(), "lot-1:0 lot-2:0");
}

}  // namespace
}  // namespace dz::state
