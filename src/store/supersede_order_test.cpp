/*
 * Tests replacing an order in a test database: each test places an order "old", supersedes it with
 * "new" and reads the tables back, comparing the goods moved as one line of text from stock().
 * Whether the upload queue ks_crud is emptied between the two steps decides what becomes of the
 * old order. With its entries gone it counts as uploaded and is cancelled; with them still queued
 * it is deleted.
 */
#include "store/supersede_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/order_lifecycle.h"
#include "store/place_order.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The van holds 10 of "p" (one lot, one cache row).
class SupersedeOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    db.lot("lot-p", "p", "van", 10, 1.5, "2024-01-01");
    db.cache("inv-p", "p", "van", 10);
  }

  // Places "old" with 3 of "p" sourced from the van; a confirmed van order takes them.
  void placeOld(const std::string& status, const std::string& mode) {
    NewOrder order;
    order.orderId = "old";
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = status;
    order.createdBy = "rep-7";
    order.fulfillmentMode = mode;
    order.items = {{"p", 3, 2.0, ""}};
    order.lineSources = {{"p", "van"}};
    // Only an order that consumes stock when placed gets a plan. It takes 3 units from lot-p,
    // which leaves 7 in the lot and 7 in the cache.
    if (status == "confirmed" && mode != "delivery") {
      order.salePlans = {{"mv-old", "op-old", "p", "van", 3, "old", {{"lot-p", 3, 1.5}}}};
    }
    db.write([&](engine::Transaction& tx) { placeOrder(tx, order); });
  }

  // The replacement the uploader builds: same customer, date, flags and mode, 4 of "p" and
  // 1 of "q" (which the old order did not have).
  SupersedingOrder replacement(const std::string& mode, const std::string& status = "confirmed") {
    SupersedingOrder order;
    order.orderId = "new";
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = status;
    order.paid = true;
    order.discount = 1.5;
    order.note = "ملاحظة";
    // Differs from the old order's rep-7, so the movements listed by stock() show which order's
    // rep they were written with.
    order.createdBy = "rep-9";
    order.fulfillmentMode = mode;
    order.items = {{"p", 4, 2.0, "n"}, {"q", 1, 5.0, ""}};
    return order;
  }

  // Back to the van's 10 of "p" and no orders.
  void resetStock() {
    // Removes the cache row that a sale of "q" adds, and empties ks_crud last so that it also
    // loses whatever the statements before it queued.
    db.exec(
        "DELETE FROM commerce_orders; DELETE FROM commerce_order_items;"
        " DELETE FROM order_line_sources; DELETE FROM commerce_inventory_movements;"
        " DELETE FROM commerce_inventory_lot_consumptions;"
        " UPDATE commerce_inventory_lots SET qty_remaining = 10;"
        " UPDATE commerce_inventory SET qty = 10 WHERE id = 'inv-p';"
        " DELETE FROM commerce_inventory WHERE id <> 'inv-p'; DELETE FROM ks_crud");
  }

  void supersede(const SupersedingOrder& order) {
    db.write([&](engine::Transaction& tx) { supersedeOrder(tx, "old", order); });
  }

  // The lot's remaining units, the van's cache of "p", and each sale movement (order, quantity,
  // rep).
  std::string stock() {
    // A confirmed van order "old" gives "7 7 old:3:rep-7". Only rows of type 'sale' are listed,
    // and group_concat over no rows is NULL, which coalesce turns into "-".
    return db.text("SELECT qty_remaining FROM commerce_inventory_lots") + " " +
           db.text("SELECT qty FROM commerce_inventory WHERE id = 'inv-p'") + " " +
           db.text(
               "SELECT coalesce(group_concat(ref_id || ':' || qty || ':' || created_by, ' '),"
               " '-') FROM commerce_inventory_movements WHERE type = 'sale'");
  }

  test::StoreDatabase db;
};

TEST_F(SupersedeOrder, AnUploadedOrderIsCancelledAndLinkedFromItsReplacement) {
  placeOld("confirmed", "van");
  db.exec("DELETE FROM ks_crud");
  // The van goes from 7 back to 10 when the old sale is reversed, then down to 6 when the new
  // order takes 4.
  supersede(replacement("van"));

  EXPECT_EQ(db.text("SELECT status FROM commerce_orders WHERE id = 'old'"), "cancelled");
  // quote() writes NULL as a word and puts text in single quotes, so an empty column and an absent
  // one read differently and a NULL can't wipe out the whole concatenation. In the expected text
  // "11.5" is paid 1 followed by discount 1.5, and the five NULLs run from delivery_date to
  // manifest_op.
  EXPECT_EQ(
      db.text("SELECT quote(customer_id) || quote(order_date) || quote(status) || quote(paid) ||"
              " quote(discount) || quote(note) || quote(created_by) ||"
              " quote(supersedes_order_id) || quote(fulfillment_mode) || quote(delivery_date) ||"
              " quote(number) || quote(edited) || quote(lifecycle_op) || quote(manifest_op)"
              " FROM commerce_orders WHERE id = 'new'"),
      "'shop''2024-06-01''confirmed'11.5'ملاحظة''rep-9''old''van'NULLNULLNULLNULLNULL");
  EXPECT_THAT(db.texts("SELECT product_id || ' ' || quantity || ' ' || note"
                       " FROM commerce_order_items WHERE order_id = 'new' ORDER BY rowid"),
              ElementsAre("p 4 n", "q 1 "));
  // Only "p" had a source; "q" gets none, and no fallback.
  EXPECT_THAT(db.texts("SELECT product_id || ' ' || location_id FROM order_line_sources"
                       " WHERE order_id = 'new'"),
              ElementsAre("p van"));
  // The old sale is given back and the new one taken from the same van; "q", held nowhere,
  // falls back to the van and charges its cache.
  EXPECT_EQ(stock(), "6 6 new:4:rep-9 new:1:rep-9");
  EXPECT_EQ(db.count("ks_crud",
                     "json_extract(data, '$.id') = 'new' AND"
                     " json_extract(data, '$.op') = 'PUT'"),
            1);
}

TEST_F(SupersedeOrder, AnOrderTheServerNeverSawIsDeleted) {
  placeOld("confirmed", "van");
  // The queue still holds the old order's insert, so both its row and that entry must be gone
  // afterwards, while the new order still names it.
  supersede(replacement("van"));
  EXPECT_EQ(db.count("commerce_orders", "id = 'old'"), 0);
  EXPECT_EQ(db.count("ks_crud", "json_extract(data, '$.id') = 'old'"), 0);
  EXPECT_EQ(db.text("SELECT supersedes_order_id FROM commerce_orders WHERE id = 'new'"), "old");
  EXPECT_THAT(db.texts("SELECT product_id || ' ' || location_id FROM order_line_sources"),
              ElementsAre("p van"));
}

TEST_F(SupersedeOrder, TheReplacementHoldsStockWhenTheOldOrderDidOrItsStatusTakesIt) {
  struct Case {
    const char* name;
    const char* oldStatus;
    const char* oldMode;
    const char* newStatus;
    const char* newMode;
    const char* stock;
  };
  // In the second case nothing was given back, and the stock rule alone makes the replacement
  // consume. The fourth is the reverse: a pending order takes nothing by that rule, and only the 3
  // units returned by the old order make it take its own 4 and 1.
  const Case cases[] = {
      {"confirmed van order", "confirmed", "van", "confirmed", "van",
       "6 6 new:4:rep-9 new:1:rep-9"},
      {"van draft becomes a confirmed van order", "pending", "van", "confirmed", "van",
       "6 6 new:4:rep-9 new:1:rep-9"},
      {"confirmed delivery order keeps only its sources", "confirmed", "delivery", "confirmed",
       "delivery", "10 10 -"},
      {"replacement saved as a draft keeps the goods the old order took", "confirmed", "van",
       "pending", "van", "6 6 new:4:rep-9 new:1:rep-9"},
      {"draft replaced by a draft", "pending", "van", "pending", "van", "10 10 -"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetStock();
    placeOld(c.oldStatus, c.oldMode);
    db.exec("DELETE FROM ks_crud");
    supersede(replacement(c.newMode, c.newStatus));
    EXPECT_EQ(stock(), c.stock);
    EXPECT_THAT(db.texts("SELECT product_id || ' ' || location_id FROM order_line_sources"
                         " WHERE order_id = 'new'"),
                ElementsAre("p van"));
  }
}

// Superseding an order at each step of its life, in both modes: the replacement holds exactly
// the goods that had left stock, and delivering it afterwards never takes them twice.
using SupersedeDelivered = SupersedeOrder;

TEST_F(SupersedeDelivered, TheReplacementKeepsWhatTheOldOrderTookAndTakesItOnce) {
  const std::vector<SaleLinePlan> oldPlan = {
      {"mv-old", "op-old", "p", "van", 3, "old", {{"lot-p", 3, 1.5}}}};
  // Passed at every delivery of the replacement, even when it already holds its goods; applied
  // then, it would bring the lot from 6 down to 2.
  const std::vector<SaleLinePlan> newPlan = {
      {"mv-new", "op-new", "p", "van", 4, "new", {{"lot-p", 4, 1.5}}}};
  enum class Step { confirm, deliver, unload };
  struct Case {
    const char* name;
    const char* mode;
    Step step;
    const char* stock;           // after the supersede
    const char* afterDelivery;   // after the replacement is delivered
  };
  const char* held = "6 6 new:4:rep-9 new:1:rep-9";
  // An unloaded delivery order has taken nothing yet, so its row matches that of a confirmed one.
  // Delivering its replacement lowers the stock from 10 to 6 with a single movement, since newPlan
  // has no line for "q".
  const Case cases[] = {
      {"van, after confirm", "van", Step::confirm, held, held},
      {"van, after deliver", "van", Step::deliver, held, held},
      {"van, after unload", "van", Step::unload, held, held},
      {"delivery, after confirm", "delivery", Step::confirm, "10 10 -", "6 6 new:4:rep-9"},
      {"delivery, after deliver", "delivery", Step::deliver, held, held},
      {"delivery, after unload", "delivery", Step::unload, "10 10 -", "6 6 new:4:rep-9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    resetStock();
    switch (c.step) {
      case Step::confirm:
        // Placed as a draft first, so that it is the change of status, and not placeOrder(), that
        // takes the stock or in delivery mode leaves it alone.
        placeOld("pending", c.mode);
        db.write([&](engine::Transaction& tx) { setOrderStatus(tx, "old", oldPlan); });
        break;
      case Step::deliver:
        placeOld("confirmed", c.mode);
        db.write([&](engine::Transaction& tx) {
          markOrderDelivered(tx, "old", "2024-06-02", oldPlan);
        });
        break;
      case Step::unload:
        placeOld("confirmed", c.mode);
        // Sets the columns of a loaded order by hand, so that unloadOrder() has something to
        // unload. No WHERE is needed: "old" is the only order at this point.
        db.exec("UPDATE commerce_orders SET loaded_location_id = 'van', manifest_op = 'load'");
        db.write([](engine::Transaction& tx) { unloadOrder(tx, {"old"}); });
        break;
    }
    db.exec("DELETE FROM ks_crud");
    supersede(replacement(c.mode));
    EXPECT_EQ(db.text("SELECT status FROM commerce_orders WHERE id = 'old'"), "cancelled");
    EXPECT_EQ(stock(), c.stock);

    db.write([&](engine::Transaction& tx) {
      markOrderDelivered(tx, "new", "2024-06-03", newPlan);
    });
    EXPECT_EQ(db.text("SELECT status FROM commerce_orders WHERE id = 'new'"), "delivered");
    EXPECT_EQ(stock(), c.afterDelivery);
  }
}

TEST_F(SupersedeDelivered, ConfirmingADraftReplacementThatHoldsStockTakesNoMore) {
  placeOld("confirmed", "van");
  db.exec("DELETE FROM ks_crud");
  // This draft already takes 4 of "p" because the old order held goods; if the plan below were
  // applied as well, the lot would drop to 2.
  supersede(replacement("van", "pending"));
  db.write([](engine::Transaction& tx) {
    setOrderStatus(tx, "new", {{"mv-c", "op-c", "p", "van", 4, "new", {{"lot-p", 4, 1.5}}}});
  });
  EXPECT_EQ(db.text("SELECT status FROM commerce_orders WHERE id = 'new'"), "confirmed");
  EXPECT_EQ(stock(), "6 6 new:4:rep-9 new:1:rep-9");
}

TEST_F(SupersedeOrder, AConfirmedDeliveryReplacementTakesItsStockOnceWhenDelivered) {
  placeOld("confirmed", "delivery");
  db.exec("DELETE FROM ks_crud");
  supersede(replacement("delivery"));
  // The replacement moved no stock when it was written, so this is the first plan applied for it:
  // 10 minus 4 leaves 6.
  db.write([](engine::Transaction& tx) {
    markOrderDelivered(tx, "new", "2024-06-02",
                       {{"mv-d", "op-d", "p", "van", 4, "new", {{"lot-p", 4, 1.5}}}});
  });
  EXPECT_EQ(stock(), "6 6 new:4:rep-9");
}

TEST_F(SupersedeOrder, AnOldOrderWithoutSourcesGivesAReplacementWithoutStock) {
  NewOrder order;
  order.orderId = "old";
  order.customerId = "shop";
  order.status = "pending";
  // No line sources are set, so there is no place to take goods from: the replacement is a
  // confirmed van order, yet no sale is planned for it.
  order.items = {{"p", 3, 2.0, ""}};
  db.write([&](engine::Transaction& tx) { placeOrder(tx, order); });
  supersede(replacement("van"));
  EXPECT_EQ(stock(), "10 10 -");
  EXPECT_THAT(db.texts("SELECT location_id FROM order_line_sources"), IsEmpty());
}

TEST_F(SupersedeOrder, AFailureLeavesBothOrdersAndTheStockAsTheyWere) {
  placeOld("confirmed", "van");
  db.exec("DELETE FROM ks_crud");
  // "q" is the second item, so the refusal comes after the old order was cancelled, its stock
  // returned and the "p" line inserted; all of that has to be rolled back.
  db.exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON commerce_order_items"
      " WHEN NEW.product_id = 'q' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(supersede(replacement("van")), engine::DarireruError);
  EXPECT_EQ(db.text("SELECT group_concat(id || ' ' || status) FROM commerce_orders"),
            "old confirmed");
  // The state right after placeOld(): 3 of the 10 taken, with the sale still on the old order.
  EXPECT_EQ(stock(), "7 7 old:3:rep-7");
  EXPECT_EQ(db.count("ks_crud"), 0);
}

}  // namespace
}  // namespace dz::store
