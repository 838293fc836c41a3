/*
 * Runs the order steps against a test store database and compares what they leave in the order
 * row, the stock tables and the upload queue. VanStock supplies the starting stock and the
 * helpers: place and loadOnVan bring an order to its starting point, upload empties the queue so
 * that the order counts as known to the server, and state and stock condense the result into one
 * text each. The table tests build a new VanStock per case, so stock and queue entries do not
 * carry over. The last test uses a bare database, as it only reads lots.
 */
#include "store/order_lifecycle.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/place_order.h"
#include "store/testing/test_store_database.h"
#include "store/van_load.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

// A database whose van holds product "p": one lot of 10 and a cache row of 10. Each case of a
// table gets its own.
struct VanStock {
  VanStock() {
    // The ids "lot-1" and "inv-p" are repeated in planFor and stock, so they have to change
    // together. Lot and cache start at the same 10, which lets a step that updates just one of
    // them show up.
    db.lot("lot-1", "p", "van", 10, 1.5, "2024-01-01");
    db.cache("inv-p", "p", "van", 10);
  }

  // Places order `id` for "shop" with lines of "p" and "q", both sourced from the van.
  void place(const std::string& id, const std::string& status, const std::string& mode,
             std::vector<SaleLinePlan> plans = {}) {
    NewOrder order;
    order.orderId = id;
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = status;
    order.createdBy = "rep-7";
    order.fulfillmentMode = mode;
    // Only "p" has stock and a plan here. "q" gives the order a second item and line source, so
    // the cancelling tests can check that both rows are deleted or kept.
    order.items = {{"p", 3, 2.0, ""}, {"q", 1, 5.0, ""}};
    order.lineSources = {{"p", "van"}, {"q", "van"}};
    order.salePlans = std::move(plans);
    db.write([&](engine::Transaction& tx) { placeOrder(tx, order); });
  }

  // The sale of 3 units of "p" from the van's lot, for order `id`.
  static std::vector<SaleLinePlan> planFor(const std::string& id) {
    // The movement id is built from `id`, giving "mv-o1" for "o1"; the cancelling test looks for
    // that id in the queue. The single slice covers all 3 units at the lot's own cost of 1.5.
    return {{"mv-" + id, "op-" + id, "p", "van", 3, id, {{"lot-1", 3, 1.5}}}};
  }

  // The server has taken every queued change.
  void upload() { db.exec("DELETE FROM ks_crud"); }

  void loadOnVan(const std::string& id) {
    db.write([&](engine::Transaction& tx) { markOrdersLoaded(tx, "van", {id}); });
  }

  // status, lifecycle_op, manifest_op and loaded_location_id of order `id`.
  std::string state(const std::string& id) {
    // quote() turns NULL into the word NULL and puts texts in quotes. Without it one NULL column
    // would make the whole concatenation NULL, and an empty text could not be told from a missing
    // value.
    return db.text(
        "SELECT quote(status) || ' ' || quote(lifecycle_op) || ' ' || quote(manifest_op) || ' ' ||"
        " quote(loaded_location_id) FROM commerce_orders WHERE id = '" +
        id + "'");
  }

  // The van's stock of "p": the lot's remaining units, the cache, and the number of sale
  // movements with the rep who made them.
  std::string stock() {
    // Reads "10 10 0" while nothing is sold and "7 7 1 rep-7" after one sale of 3. With no sale
    // movement group_concat gives NULL, and coalesce then drops the name together with its leading
    // space.
    return db.text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-1'") + " " +
           db.text("SELECT qty FROM commerce_inventory WHERE id = 'inv-p'") + " " +
           db.text(
               "SELECT count(*) || coalesce(' ' || group_concat(created_by), '')"
               " FROM commerce_inventory_movements WHERE type = 'sale'");
  }

  test::StoreDatabase db;
};

// Separates the two effects of confirming: whether the create has been uploaded decides the
// "confirm" mark, while mode and plan decide the stock. The order is placed without a plan, so any
// units missing afterwards were taken by setOrderStatus.
TEST(OrderLifecycle, ConfirmSetsTheStatusMarksUploadedDraftsAndConsumesByTheStockRule) {
  struct Case {
    const char* name;
    const char* mode;
    bool uploaded;
    bool withPlan;
    const char* state;
    const char* stock;
  };
  const Case cases[] = {
      {"van, create queued", "van", false, true, "'confirmed' NULL NULL NULL", "7 7 1 rep-7"},
      {"van, uploaded", "van", true, true, "'confirmed' 'confirm' NULL NULL", "7 7 1 rep-7"},
      {"unknown mode counts as van", "pickup", true, true, "'confirmed' 'confirm' NULL NULL",
       "7 7 1 rep-7"},
      {"delivery takes its stock when delivered", "delivery", true, true,
       "'confirmed' 'confirm' NULL NULL", "10 10 0"},
      {"delivery, create queued", "delivery", false, true, "'confirmed' NULL NULL NULL", "10 10 0"},
      {"van without a plan", "van", true, false, "'confirmed' 'confirm' NULL NULL", "10 10 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VanStock van;
    van.place("o1", "pending", c.mode);
    // Emptying the queue removes the waiting create, which is what makes the expected lifecycle_op
    // "confirm" instead of NULL.
    if (c.uploaded) van.upload();
    van.db.write([&](engine::Transaction& tx) {
      setOrderStatus(tx, "o1", c.withPlan ? VanStock::planFor("o1") : std::vector<SaleLinePlan>{});
    });
    EXPECT_EQ(van.state("o1"), c.state);
    EXPECT_EQ(van.stock(), c.stock);
  }
}

// The order is placed without a plan even when "confirmed", so it holds no stock. An unchanged "10
// 10 0" therefore shows that the status check stopped the plan, not the check for stock already
// held.
TEST(OrderLifecycle, ConfirmLeavesEveryOtherStatusAndUnknownOrdersAlone) {
  for (const char* status : {"confirmed", "delivered", "cancelled", ""}) {
    SCOPED_TRACE(status);
    VanStock van;
    van.place("o1", status, "van");
    van.upload();
    const std::string before = van.state("o1");
    van.db.write([&](engine::Transaction& tx) {
      setOrderStatus(tx, "o1", VanStock::planFor("o1"));
      setOrderStatus(tx, "missing", VanStock::planFor("missing"));
    });
    EXPECT_EQ(van.state("o1"), before);
    EXPECT_EQ(van.stock(), "10 10 0");
    // The queue was emptied after placing, so a count of 0 means no write was queued, not even one
    // that stores the same values again.
    EXPECT_EQ(van.db.count("ks_crud"), 0);
  }
}

// Shows that the status change and the stock consumption stand or fall together.
TEST(OrderLifecycle, AShortageWhileConfirmingKeepsTheDraft) {
  VanStock van;
  van.place("o1", "pending", "van");
  // Lowers the lot below the 3 units the plan wants but leaves the cache at 10, hence need 3 and
  // have 2 in the error and "2 10 0" at the end.
  van.db.exec("UPDATE commerce_inventory_lots SET qty_remaining = 2");
  const auto error = test::saleErrorOf([&] {
    van.db.write(
        [&](engine::Transaction& tx) { setOrderStatus(tx, "o1", VanStock::planFor("o1")); });
  });
  EXPECT_EQ(error, InventorySaleError::insufficientStock("p", "van", 3, 2));
  // setOrderStatus writes "confirmed" before it applies the plan, so finding "pending" here proves
  // that the transaction was rolled back.
  EXPECT_EQ(van.state("o1"), "'pending' NULL NULL NULL");
  EXPECT_EQ(van.stock(), "2 10 0");
}

// Every case ends at "7 7 1 rep-7", whether the goods left on placing or on delivery. Taking them
// at both steps would leave 4 units and two movements; taking them at neither would leave 10 and
// none.
TEST(OrderLifecycle, DeliverClearsTheVanAndConsumesOnlyWhatWasNotConsumedBefore) {
  struct Case {
    const char* name;
    const char* status;
    const char* mode;
    bool uploaded;
    bool loaded;
    const char* state;
    const char* stock;
  };
  const Case cases[] = {
      // The confirmed van order took its 3 units when it was placed; its plan is not applied
      // again.
      {"confirmed van order, loaded", "confirmed", "van", true, true,
       "'delivered' 'deliver' NULL NULL", "7 7 1 rep-7"},
      {"confirmed van order, create queued", "confirmed", "van", false, false,
       "'delivered' NULL NULL NULL", "7 7 1 rep-7"},
      {"confirmed delivery order", "confirmed", "delivery", true, true,
       "'delivered' 'deliver' NULL NULL", "7 7 1 rep-7"},
      {"confirmed delivery order, create queued", "confirmed", "delivery", false, false,
       "'delivered' NULL NULL NULL", "7 7 1 rep-7"},
      // A draft consumed nothing yet, whatever its mode: delivering it takes the goods.
      {"van draft", "pending", "van", true, false, "'delivered' 'deliver' NULL NULL",
       "7 7 1 rep-7"},
      {"delivery draft", "pending", "delivery", false, true, "'delivered' NULL NULL NULL",
       "7 7 1 rep-7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VanStock van;
    // Mirrors the stock rule in the setup: only a confirmed van order is placed with a plan, the
    // others reach the delivery with their stock untouched.
    const bool consumedWhenPlaced =
        std::string(c.status) == "confirmed" && std::string(c.mode) == "van";
    van.place("o1", c.status, c.mode,
              consumedWhenPlaced ? VanStock::planFor("o1") : std::vector<SaleLinePlan>{});
    if (c.loaded) van.loadOnVan("o1");
    if (c.uploaded) van.upload();
    van.db.write([&](engine::Transaction& tx) {
      // This plan has a movement id of its own, "mv-o1-delivery", so applying it on top of the
      // first one would add a second sale movement instead of clashing with "mv-o1".
      markOrderDelivered(tx, "o1", "2024-06-03", VanStock::planFor("o1-delivery"));
    });
    EXPECT_EQ(van.state("o1"), c.state);
    EXPECT_EQ(van.db.text("SELECT delivery_date FROM commerce_orders"), "2024-06-03");
    EXPECT_EQ(van.stock(), c.stock);
  }
}

// Uses delivery mode and no plan on placing, so the order holds no stock that could hide a plan
// applied by mistake.
TEST(OrderLifecycle, DeliverLeavesDeliveredCancelledAndUnknownOrdersAlone) {
  for (const char* status : {"delivered", "cancelled"}) {
    SCOPED_TRACE(status);
    VanStock van;
    van.place("o1", status, "delivery");
    van.upload();
    van.db.write([&](engine::Transaction& tx) {
      markOrderDelivered(tx, "o1", "2024-06-03", VanStock::planFor("o1"));
      markOrderDelivered(tx, "missing", "2024-06-03", VanStock::planFor("missing"));
    });
    EXPECT_EQ(van.state("o1"), "'" + std::string(status) + "' NULL NULL NULL");
    // The order was placed without a delivery date, so NULL shows that the date was not written
    // either.
    EXPECT_EQ(van.db.text("SELECT quote(delivery_date) FROM commerce_orders"), "NULL");
    EXPECT_EQ(van.stock(), "10 10 0");
    EXPECT_EQ(van.db.count("ks_crud"), 0);
  }
}

// Both cases arrive at the same point by different routes: a queued create whose order has
// consumed 3 units. Confirming a draft that is still queued must not make it count as uploaded, or
// the cancellation would keep the row.
TEST(OrderLifecycle, CancellingAnUntouchedQueuedOrderDeletesItsRowsAndQueuedEntries) {
  struct Case {
    const char* name;
    const char* status;
    bool confirmAfterPlacing;  // a draft confirmed while its create was still queued
  };
  const Case cases[] = {
      {"confirmed van order", "confirmed", false},
      {"draft confirmed while queued", "pending", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VanStock van;
    van.place("other", "pending", "van");  // another order of the same shop stays queued
    van.place("o1", c.status, "van",
              c.confirmAfterPlacing ? std::vector<SaleLinePlan>{} : VanStock::planFor("o1"));
    if (c.confirmAfterPlacing) {
      van.db.write(
          [&](engine::Transaction& tx) { setOrderStatus(tx, "o1", VanStock::planFor("o1")); });
    }
    // Collected before cancelling, because afterwards the item rows can no longer tell which queue
    // entries belonged to them.
    const auto itemIds = van.db.texts("SELECT id FROM commerce_order_items WHERE order_id = 'o1'");
    ASSERT_EQ(van.stock(), "7 7 1 rep-7");

    van.db.write([&](engine::Transaction& tx) { cancelOrDeleteOrder(tx, "o1"); });

    EXPECT_EQ(van.db.count("commerce_orders", "id = 'o1'"), 0);
    EXPECT_EQ(van.db.count("commerce_order_items", "order_id = 'o1'"), 0);
    EXPECT_EQ(van.db.count("order_line_sources", "order_id = 'o1'"), 0);
    EXPECT_EQ(van.stock(), "10 10 0");
    // The same three kinds of id that the cleanup gathers: the order, its sale movement and its
    // items.
    std::string ids = "'o1', 'mv-o1'";
    for (const auto& id : itemIds) ids += ", '" + id + "'";
    EXPECT_EQ(van.db.count("ks_crud", "json_extract(data, '$.id') IN (" + ids + ")"), 0);
    // The other order's queued create and the changes of the lot and the cache stay.
    EXPECT_EQ(van.db.count("ks_crud", "json_extract(data, '$.id') = 'other'"), 1);
    // One update comes from the sale (10 to 7) and one from the reversal (7 to 10). Both carry the
    // lot's id, which is not in the cleanup list, so they remain queued.
    EXPECT_EQ(van.db.count("ks_crud",
                           "json_extract(data, '$.id') = 'lot-1' AND"
                           " json_extract(data, '$.op') = 'PATCH'"),
              2);
    EXPECT_EQ(van.db.count("commerce_orders", "id = 'other'"), 1);
  }
}

// The counterpart of the deletion test: once the order is uploaded or carries a manifest mark,
// cancelling keeps the row, its 2 items and its 2 line sources, and only the stock goes back.
TEST(OrderLifecycle, CancellingAnUploadedOrMarkedOrderKeepsItCancelledAndReturnsItsStock) {
  struct Case {
    const char* name;
    bool uploaded;
    bool loaded;
    const char* manifestMark;  // written directly while the create is still queued
    const char* state;
  };
  const Case cases[] = {
      {"uploaded", true, false, nullptr, "'cancelled' NULL NULL NULL"},
      {"uploaded, then loaded on the van", true, true, nullptr, "'cancelled' NULL NULL 'van'"},
      {"create queued but marked loaded", false, false, "load", "'cancelled' NULL NULL NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VanStock van;
    van.place("o1", "confirmed", "van", VanStock::planFor("o1"));
    if (c.uploaded) van.upload();
    // Loading after the upload sets manifest_op to "load". Cancelling clears that mark but not the
    // location, which is why this case expects NULL followed by 'van'.
    if (c.loaded) van.loadOnVan("o1");
    // Here the create is still in the queue; the mark alone makes isPendingCreate answer no, so
    // the order is cancelled and not deleted.
    if (c.manifestMark) {
      van.db.exec("UPDATE commerce_orders SET manifest_op = '" + std::string(c.manifestMark) + "'");
    }

    van.db.write([&](engine::Transaction& tx) { cancelOrDeleteOrder(tx, "o1"); });

    EXPECT_EQ(van.state("o1"), c.state);
    EXPECT_EQ(van.db.count("commerce_order_items", "order_id = 'o1'"), 2);
    EXPECT_EQ(van.db.count("order_line_sources", "order_id = 'o1'"), 2);
    EXPECT_EQ(van.stock(), "10 10 0");
    // The cancellation itself is queued for upload.
    EXPECT_EQ(van.db.count("ks_crud",
                           "json_extract(data, '$.id') = 'o1' AND"
                           " json_extract(data, '$.data.status') = 'cancelled'"),
              1);
  }
}

// Confirming after the upload queues a new change for the order and sets the "confirm" mark.
// Neither may be taken for a waiting create: the row stays, and the cancellation clears the mark.
TEST(OrderLifecycle, ConfirmingAfterUploadThenCancellingKeepsTheRow) {
  VanStock van;
  van.place("o1", "pending", "van");
  van.upload();
  van.db.write([&](engine::Transaction& tx) { setOrderStatus(tx, "o1", VanStock::planFor("o1")); });
  van.db.write([&](engine::Transaction& tx) { cancelOrDeleteOrder(tx, "o1"); });
  EXPECT_EQ(van.state("o1"), "'cancelled' NULL NULL NULL");
  EXPECT_EQ(van.stock(), "10 10 0");
}

TEST(OrderLifecycle, UnloadClearsTheVanAndMarksOnlyOrdersTheServerKnows) {
  VanStock van;
  van.place("uploaded", "confirmed", "delivery");
  // The position of this call matters: the first order's create leaves the queue, while the one
  // placed next keeps its own.
  van.upload();
  van.place("queued", "confirmed", "delivery");
  van.loadOnVan("uploaded");
  van.loadOnVan("queued");
  // The unknown id stands in the middle to show that it does not stop the loop before "queued" is
  // reached.
  van.db.write([](engine::Transaction& tx) { unloadOrder(tx, {"uploaded", "missing", "queued"}); });
  EXPECT_EQ(van.state("uploaded"), "'confirmed' NULL 'unload' NULL");
  EXPECT_EQ(van.state("queued"), "'confirmed' NULL NULL NULL");
}

// Order "a" is already unloaded when "b" fails, so the test depends on the rollback covering the
// whole list and not just the failing statement.
TEST(OrderLifecycle, AnUnloadListWithOneFailureChangesNothing) {
  VanStock van;
  for (const char* id : {"a", "b", "c"}) van.place(id, "confirmed", "delivery");
  van.upload();
  for (const char* id : {"a", "b", "c"}) van.loadOnVan(id);
  // The trigger refuses only the update that clears the location of "b", which makes the second of
  // three statements fail with an engine error.
  van.db.exec(
      "CREATE TEMP TRIGGER refuse BEFORE UPDATE ON commerce_orders WHEN NEW.id = 'b'"
      " AND NEW.loaded_location_id IS NULL BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(van.db.write([](engine::Transaction& tx) {
    unloadOrder(tx, {"a", "b", "c"});
  }),
               engine::DarireruError);
  // All three still have the "load" mark and the van: "a" was restored by the rollback and "c" was
  // not reached.
  for (const char* id : {"a", "b", "c"}) EXPECT_EQ(van.state(id), "'confirmed' NULL 'load' 'van'");
}

// The lots of "p" add up to 4 + 5 = 9. The empty lot of "q" must leave no entry instead of a 0,
// and the lot of "r" may appear only at its own location.
TEST(OrderLifecycle, LotStockAtALocationSumsOpenLotsPerProduct) {
  test::StoreDatabase db;
  db.lot("l1", "p", "van", 4, 1.0, "2024-01-01");
  db.lot("l2", "p", "van", 5, 1.0, "2024-01-02");
  db.lot("l3", "q", "van", 0, 1.0, "2024-01-01");
  db.lot("l4", "r", "store", 7, 1.0, "2024-01-01");
  const auto read = [&](const std::string& location) {
    return db.read(
        [&](engine::ConnectionContext& context) { return lotStockAtLocation(context, location); });
  };
  EXPECT_THAT(read("van"), ElementsAre(Pair("p", 9)));
  EXPECT_THAT(read("store"), ElementsAre(Pair("r", 7)));
  EXPECT_THAT(read(""), IsEmpty());
  EXPECT_THAT(read("elsewhere"), IsEmpty());
}

}  // namespace
}  // namespace dz::store
