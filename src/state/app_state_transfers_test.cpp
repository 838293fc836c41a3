// Stock transfers on the app state over a real store file: the transfer list and its checks,
// the FIFO move with created units, the orders marked as loaded, unloading, and moving all.
#include <gtest/gtest.h>

#include <chrono>

#include "state/testing/order_test_support.h"
#include "state/stock_transfer.h"
#include "state/transfer_texts.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// Runs the transfer methods of AppState against a real store and checks toasts, observable state
// and table rows. The fixture seeds a warehouse lot next to the van's, both in the tables and in
// the in-memory mirrors, since rows inserted by plain SQL are mirrored by hand here. A transfer
// finishes in a coroutine, so a test starts it, waits for its toast and only then reads the
// tables. Toasts last 2.6 seconds, so tests advance the clock by 3 between steps to keep an
// earlier toast out of the next check.
class StockTransferState : public test::ShopFixture {
 protected:
  StockTransferState() {
    // The warehouse holds 4 of p at cost 2; the van's lot of 10 comes from the fixture.
    app.exec(
        "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
        "qty_received, qty_remaining, received_at) VALUES "
        "('lot-wh', 'p', 'wh', 2, 4, 4, '2024-02-01')");
    app.exec("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
             "('inv-wh', 'p', 'wh', 4)");
    // Clears whatever the seeding left in ks_crud, so that rows found there later come from the
    // test itself.
    app.exec("DELETE FROM ks_crud");
    AppState::mutate(state().inventoryLots, [](auto& lots) {
      lots.push_back(store::InventoryLotRow{"lot-wh", "p", "wh", 2.0, 4, "2024-02-01"});
    });
    // "wh" is the only location of type "store", which makes it the result of storeLocationId()
    // and so the source after a reset.
    state().syncedLocations.set({location("van", "Van", "van"), location("wh", "Store", "store")});
    // Becomes created_by on the movements that a transfer writes.
    state().currentAgentId.set("rep-1");
  }

  static store::SyncedLocation location(std::string id, std::string name, std::string type) {
    store::SyncedLocation row;
    row.id = std::move(id);
    row.name = std::move(name);
    row.type = std::move(type);
    return row;
  }

  void chooseRoute(const std::string& from, const std::string& to) {
    state().loadSourceLocationId.set(from);
    state().loadTargetLocationId.set(to);
  }

  // Mirrors the stored orders into sessionOrders, as the orders watch would.
  void mirrorOrders(const std::vector<std::string>& ids) {
    std::vector<model::Order> orders;
    for (const std::string& id : ids) orders.push_back(order(id));
    // Replaces the whole mirror: orders not listed vanish from it, and the listed ones all go
    // under a single shop.
    state().sessionOrders.set({{"shop", orders}});
  }
};

// Each case still has the later problems where it can, which pins the order of the checks: an
// empty list comes before a missing source, that before a missing destination, and equal locations
// come last.
TEST_F(StockTransferState, ChecksReportOnlyTheFirstProblem) {
  struct Case {
    LoadDraft draft;
    const char* from;
    const char* to;
    const char* toast;
  };
  // The second case shows that a line with quantity 0 counts as no line at all, even with both
  // locations missing.
  const Case cases[] = {
      {{}, "wh", "van", kToastTransferListEmpty},
      {{{"p", 0}}, "", "", kToastTransferListEmpty},
      {{{"p", 2}}, "", "", kToastChooseSource},
      {{{"p", 2}}, "wh", "", kToastChooseDestination},
      {{{"p", 2}}, "wh", "wh", kToastSourceEqualsDestination},
  };
  for (const Case& c : cases) {
    state().loadDraft.set(c.draft);
    chooseRoute(c.from, c.to);
    state().commitStockTransfer();
    EXPECT_EQ(app.toastTexts(), (Texts{c.toast})) << c.from << " → " << c.to;
    EXPECT_FALSE(state().vanLoadCommitting.get());
    app.advance(3s);
  }
  // None of the refused transfers reached the store.
  EXPECT_EQ(text("SELECT count(*) FROM commerce_inventory_movements"), "0");
}

// The list asks for 10 while the warehouse holds 4, so one load has to yield both a move of 4 and
// a creation of 6.
TEST_F(StockTransferState, MovesWhatTheSourceHoldsAndCreatesTheRest) {
  state().setLoadDraftQty("p", 10);
  chooseRoute("wh", "van");
  EXPECT_EQ(state().loadSourceStock("p"), 0);  // the availability mirror is still empty
  // The lots mirror has held lot-wh since the fixture was built, so going from 0 to 4 shows that
  // the figure for this source follows the availability mirror.
  state().availabilityByProduct.set({{"p", {14, {{"wh", 4}, {"van", 10}}}}});
  EXPECT_EQ(state().loadSourceStock("p"), 4);

  int completions = 0;
  state().commitStockTransfer([&] { ++completions; });
  // The flag is checked straight after the call, before the toast is awaited, because the guard
  // against a second tap depends on it being up already.
  EXPECT_TRUE(state().vanLoadCommitting.get());
  state().commitStockTransfer([&] { ++completions; });  // a second tap while it runs
  ASSERT_TRUE(toastShown("تم التحويل: نقل 4 · جديد 6"));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(state().vanLoadCommitting.get());
  EXPECT_EQ(app.toastTexts().size(), 1u);

  // 4 units left the warehouse lot with its cost; 6 arrived from nowhere at cost 0.
  EXPECT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-wh'"), "0");
  // Leaving out lot-1 drops the van's original 10, so only lots made by this transfer remain.
  // Ordering by cost puts the created 6 before the moved 4.
  EXPECT_EQ(text("SELECT group_concat(qty_remaining || '@' || unit_cost, ' ') FROM "
                 "(SELECT * FROM commerce_inventory_lots WHERE location_id = 'van' AND "
                 "id <> 'lot-1' ORDER BY unit_cost)"),
            "6@0.0 4@2.0");
  EXPECT_EQ(text("SELECT group_concat(type || ':' || qty || ':' || created_by, ' ') FROM "
                 "(SELECT * FROM commerce_inventory_movements ORDER BY type)"),
            "receipt:6:rep-1 transfer:4:rep-1");
  // The receipt and the transfer movement carry the same reference, the one id given to the whole
  // load.
  EXPECT_EQ(text("SELECT count(DISTINCT ref_id) FROM commerce_inventory_movements"), "1");
  EXPECT_GT(state().queueCount.get(), 0);

  // The list is reset: empty, the sales location as the source, no destination.
  EXPECT_TRUE(state().loadDraft->empty());
  EXPECT_EQ(state().loadSourceLocationId.get(), "wh");
  EXPECT_EQ(state().loadTargetLocationId.get(), "");
}

// The orders need 3, 4 and 1 of p. Lowered to 5, the list covers A and leaves 2, which is too few
// for B but enough for C, so an order that does not fit does not stop the ones after it.
TEST_F(StockTransferState, SelectedOrdersThatFitAreMarkedLoadedOldestFirst) {
  place("A", "confirmed", "delivery", true, {{"p", 3, 10, ""}}, "2025-06-01");
  place("B", "pending", "delivery", true, {{"p", 4, 10, ""}}, "2025-06-02");
  place("C", "confirmed", "delivery", true, {{"p", 1, 10, ""}}, "2025-06-03");
  app.exec("DELETE FROM ks_crud");
  mirrorOrders({"A", "B", "C"});
  EXPECT_EQ(state().loadableDeliveryOrders().size(), 3u);

  state().setLoadDraftQty("q", 2);  // typed by the rep
  state().addSelectedOrdersToLoadDraft({"A", "B"});
  EXPECT_EQ(state().loadDraft.get(), (LoadDraft{{"p", 7}, {"q", 2}}));
  // A and B were merged already, so only C's single unit is added: 7 becomes 8, and the typed 2 of
  // q stay.
  state().addSelectedOrdersToLoadDraft({"A", "B", "C"});
  EXPECT_EQ(state().loadDraft.get(), (LoadDraft{{"p", 8}, {"q", 2}}));
  state().setLoadDraftQty("p", 5);  // the rep lowers it: B no longer fits after A

  chooseRoute("van", "wh");
  state().commitStockTransfer();
  // The van holds 10 of p, so all 5 are moved; it has no q, so those 2 are created.
  ASSERT_TRUE(toastShown("تم التحويل: نقل 5 · جديد 2"));
  // In SQLite, joining text with NULL gives NULL and group_concat skips NULLs; without coalesce an
  // order that was never loaded would drop out of the result.
  EXPECT_EQ(text("SELECT group_concat(id || ':' || coalesce(loaded_location_id, '-') || ':' || "
                 "coalesce(manifest_op, '-'), ' ') FROM (SELECT * FROM commerce_orders "
                 "ORDER BY id)"),
            "A:wh:load B:-:- C:wh:load");
  EXPECT_TRUE(state().loadSelectedOrderIds->empty());

  mirrorOrders({"A", "B", "C"});
  EXPECT_EQ(state().ordersLoaded("wh").size(), 2u);
  // B has no loaded location, and an empty id must not match it.
  EXPECT_TRUE(state().ordersLoaded("").empty());
  ASSERT_EQ(state().loadableDeliveryOrders().size(), 1u);
  EXPECT_EQ(state().loadableDeliveryOrders()[0].id, "B");

  app.advance(3s);
  app.exec("DELETE FROM ks_crud");
  state().removeOrdersFromVan({"A", "C"});
  ASSERT_TRUE(toastShown(kToastOrdersRemovedFromVan));
  // Unloading clears the location and leaves "unload" in manifest_op; B was not among the ids and
  // keeps neither value.
  EXPECT_EQ(text("SELECT group_concat(id || ':' || coalesce(loaded_location_id, '-') || ':' || "
                 "coalesce(manifest_op, '-'), ' ') FROM (SELECT * FROM commerce_orders "
                 "ORDER BY id)"),
            "A:-:unload B:-:- C:-:unload");
}

TEST_F(StockTransferState, AFailedTransferKeepsEverythingForAnotherTry) {
  place("A", "confirmed", "delivery");
  // Makes the store's write fail on its first movement. A temporary trigger exists only on the
  // connection that created it, so this relies on app.exec using the one that writes.
  app.exec(
      "CREATE TEMP TRIGGER refuse_movements BEFORE INSERT ON commerce_inventory_movements "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  test::refuseOrderWrites(app);
  state().setLoadDraftQty("p", 2);
  // No order has this id; it only shows that the selection survives the failure.
  state().loadSelectedOrderIds.set({"X"});
  chooseRoute("van", "wh");
  bool completed = false;
  state().commitStockTransfer([&] { completed = true; });
  ASSERT_TRUE(toastShown(kToastTransferFailed));
  EXPECT_FALSE(state().vanLoadCommitting.get());
  EXPECT_FALSE(completed);
  EXPECT_EQ(state().loadDraft.get(), (LoadDraft{{"p", 2}}));
  EXPECT_EQ(state().loadSelectedOrderIds.get(), (std::set<std::string>{"X"}));
  EXPECT_EQ(state().loadSourceLocationId.get(), "van");
  EXPECT_TRUE(test::logged(app, "commitStockTransfer failed: "));

  app.advance(3s);
  state().removeOrdersFromVan({"A"});
  ASSERT_TRUE(toastShown(kToastRemoveOrdersFailed));
}

class MoveAllState : public StockTransferState {};

// The van's 10 join the warehouse's 4, hence 14. The second call finds the van empty, so it shows
// a different toast and does not run the completion, yet it still lowers the flag.
TEST_F(MoveAllState, MovesEveryOpenLotOnceAndThenFindsNothing) {
  state().setLoadDraftQty("q", 3);
  int completions = 0;
  state().moveAllStock("van", "wh", [&] { ++completions; });
  EXPECT_TRUE(state().vanLoadCommitting.get());
  ASSERT_TRUE(toastShown("تم التحويل: نقل 10"));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(state().vanLoadCommitting.get());
  EXPECT_EQ(text("SELECT sum(qty_remaining) FROM commerce_inventory_lots "
                 "WHERE location_id = 'wh'"),
            "14");
  EXPECT_EQ(state().loadDraft.get(), (LoadDraft{{"q", 3}}));  // the list is not touched

  app.advance(3s);
  state().moveAllStock("van", "wh", [&] { ++completions; });
  ASSERT_TRUE(toastShown(kToastNothingAtSource));
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(state().vanLoadCommitting.get());
}

TEST_F(MoveAllState, ChecksAndFailures) {
  // Either missing location gives the same toast here, whereas commitStockTransfer asks for source
  // and destination separately.
  for (const auto& [from, to, toast] :
       {std::tuple{"", "wh", kToastChooseSourceAndDestination},
        std::tuple{"van", "", kToastChooseSourceAndDestination},
        std::tuple{"van", "van", kToastSourceEqualsDestination}}) {
    state().moveAllStock(from, to);
    EXPECT_EQ(app.toastTexts(), (Texts{toast})) << from << " → " << to;
    app.advance(3s);
  }

  // The draft is empty, so commitStockTransfer would show a toast if it checked the list before
  // the flag; having no toast at all proves that the flag comes first.
  state().vanLoadCommitting.set(true);  // another transfer runs
  state().moveAllStock("van", "wh");
  state().commitStockTransfer();
  ASSERT_TRUE(settled());
  EXPECT_TRUE(app.toastTexts().empty());
  state().vanLoadCommitting.set(false);

  app.exec(
      "CREATE TEMP TRIGGER refuse_movements BEFORE INSERT ON commerce_inventory_movements "
      "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END");
  state().moveAllStock("van", "wh");
  ASSERT_TRUE(toastShown(kToastMoveAllFailed));
  EXPECT_FALSE(state().vanLoadCommitting.get());
  // The failed load left no partial change: the van's lot still has its 10 units.
  EXPECT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-1'"), "10");
}

}  // namespace
}  // namespace dz::state
