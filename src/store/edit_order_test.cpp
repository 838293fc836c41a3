#include "store/edit_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/order_lifecycle.h"
#include "store/place_order.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The van holds 10 of "p" (one lot, one cache row); the store holds 9 of "r" and a second van 4.
class EditOrder : public ::testing::Test {
 protected:
  void SetUp() override {
    db.lot("lot-p", "p", "van", 10, 1.5, "2024-01-01");
    db.cache("inv-p", "p", "van", 10);
    db.lot("lot-r", "r", "store", 9, 2.0, "2024-01-01");
    db.cache("inv-r", "r", "store", 9);
    db.lot("lot-r2", "r", "van2", 4, 2.0, "2024-01-01");
    db.cache("inv-r2", "r", "van2", 4);
  }

  // Places order "o1" with 3 of "p" sourced from the van; a confirmed van order takes them.
  void place(const std::string& status, const std::string& mode = "van") {
    NewOrder order;
    order.orderId = "o1";
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = status;
    order.discount = 1;
    order.note = "old";
    order.createdBy = "rep-7";
    order.fulfillmentMode = mode;
    order.items = {{"p", 3, 2.0, "first"}};
    order.lineSources = {{"p", "van"}};
    if (status == "confirmed" && mode == "van") {
      order.salePlans = {{"mv-1", "op-1", "p", "van", 3, "o1", {{"lot-p", 3, 1.5}}}};
    }
    db.write([&](engine::Transaction& tx) { placeOrder(tx, order); });
  }

  void edit(const std::vector<OrderItemWrite>& items, double discount = 2.5,
            const std::string& note = "new note") {
    db.write([&](engine::Transaction& tx) { editOrder(tx, "o1", items, discount, note); });
  }

  std::vector<std::string> items() {
    return db.texts(
        "SELECT product_id || ' ' || quantity || ' ' || unit_price || ' ' || note"
        " FROM commerce_order_items WHERE order_id = 'o1' ORDER BY rowid");
  }
  std::vector<std::string> lineSources() {
    return db.texts(
        "SELECT product_id || ' ' || location_id FROM order_line_sources"
        " WHERE order_id = 'o1' ORDER BY product_id");
  }
  // Each sale movement of "o1": product, location, quantity and the rep who made it.
  std::vector<std::string> sales() {
    return db.texts(
        "SELECT product_id || ' ' || from_location_id || ' ' || qty || ' ' ||"
        " created_by FROM commerce_inventory_movements"
        " WHERE type = 'sale' AND ref_id = 'o1' ORDER BY product_id");
  }
  // Remaining units of the lots of "p" (van), "r" (store) and "r" (van2), and the cache rows.
  std::string stock() {
    return db.text(
               "SELECT group_concat(qty_remaining, ' ') FROM"
               " (SELECT qty_remaining FROM commerce_inventory_lots ORDER BY id)") +
           " | " +
           db.text(
               "SELECT group_concat(qty, ' ') FROM"
               " (SELECT qty FROM commerce_inventory ORDER BY id)");
  }

  test::StoreDatabase db;
};

TEST_F(EditOrder, WritesDiscountNoteAndControlColumns) {
  struct Case {
    const char* name;
    bool uploaded;
    bool confirmAfterUpload;
    const char* controls;  // edited, lifecycle_op
  };
  const Case cases[] = {
      {"create queued", false, false, "0 NULL"},
      {"uploaded", true, false, "1 NULL"},
      {"confirmed after upload", true, true, "1 NULL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    db.exec(
        "DELETE FROM commerce_orders; DELETE FROM commerce_order_items;"
        " DELETE FROM order_line_sources; DELETE FROM ks_crud");
    place("pending");
    if (c.uploaded) db.exec("DELETE FROM ks_crud");
    if (c.confirmAfterUpload) {
      db.write([](engine::Transaction& tx) { setOrderStatus(tx, "o1", {}); });
      ASSERT_EQ(db.text("SELECT lifecycle_op FROM commerce_orders"), "confirm");
    }
    edit({{"p", 2, 2.25, "changed"}});
    EXPECT_EQ(db.text("SELECT edited || ' ' || quote(lifecycle_op) || ' ' || discount || ' ' ||"
                      " note || ' ' || status FROM commerce_orders"),
              std::string(c.controls) + " 2.5 new note " +
                  (c.confirmAfterUpload ? "confirmed" : "pending"));
    EXPECT_THAT(items(), ElementsAre("p 2 2.25 changed"));
  }
}

TEST_F(EditOrder, AVanOrderGivesItsStockBackAndIsPlannedAgain) {
  place("confirmed");
  ASSERT_EQ(stock(), "7 9 4 | 7 9 4");
  // "p" grows from 3 to 5 on its earlier source; "r" is new and comes from the location holding
  // the most of it, recorded on its sale movement rather than as a line source.
  edit({{"p", 5, 2.0, ""}, {"r", 2, 3.0, ""}});
  EXPECT_THAT(items(), ElementsAre("p 5 2.0 ", "r 2 3.0 "));
  EXPECT_THAT(sales(), ElementsAre("p van 5 rep-7", "r store 2 rep-7"));
  EXPECT_EQ(stock(), "5 7 4 | 5 7 4");
  EXPECT_THAT(lineSources(), ElementsAre("p van"));
}

TEST_F(EditOrder, ADraftConsumesNothingAndSuggestsSourcesFromTheInventory) {
  db.cache("inv-t", "t", "", 0);
  db.exec("UPDATE commerce_inventory SET location_id = NULL WHERE id = 'inv-t'");
  db.exec("UPDATE commerce_inventory SET qty = 50 WHERE id = 'inv-t'");
  place("pending");
  const std::string before = stock();
  edit({
      {"p", 3, 2.0, ""},   // its earlier source
      {"r", 2, 3.0, ""},   // the store holds the most of those holding 2
      {"s", 50, 1.0, ""},  // held nowhere: the earlier source whose product sorts first
      {"t", 1, 1.0, ""},   // held only by a row without a location: no source
  });
  EXPECT_THAT(lineSources(), ElementsAre("p van", "r store", "s van"));
  EXPECT_THAT(sales(), IsEmpty());
  EXPECT_EQ(stock(), before);
}

TEST_F(EditOrder, AConfirmedDeliveryOrderStillHoldsNoStock) {
  place("confirmed", "delivery");
  edit({{"p", 6, 2.0, ""}});
  EXPECT_THAT(sales(), IsEmpty());
  EXPECT_EQ(stock(), "10 9 4 | 10 9 4");
  EXPECT_THAT(lineSources(), ElementsAre("p van"));
}

TEST_F(EditOrder, AnEmptyItemListRemovesEveryLineAndSale) {
  place("confirmed");
  edit({}, 0, "");
  EXPECT_THAT(items(), IsEmpty());
  EXPECT_THAT(sales(), IsEmpty());
  EXPECT_THAT(lineSources(), IsEmpty());
  EXPECT_EQ(stock(), "10 9 4 | 10 9 4");
  EXPECT_EQ(db.count("commerce_orders"), 1);
}

TEST_F(EditOrder, AFailureLeavesTheOrderItsStockAndTheQueueAsTheyWere) {
  place("confirmed");
  db.exec("DELETE FROM ks_crud");
  db.exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON commerce_order_items"
      " WHEN NEW.product_id = 'r' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(edit({{"p", 5, 2.0, ""}, {"r", 2, 3.0, ""}}), engine::DarireruError);
  EXPECT_EQ(db.text("SELECT quote(edited) || ' ' || discount || ' ' || note FROM commerce_orders"),
            "NULL 1.0 old");
  EXPECT_THAT(items(), ElementsAre("p 3 2.0 first"));
  EXPECT_THAT(sales(), ElementsAre("p van 3 rep-7"));
  EXPECT_EQ(stock(), "7 9 4 | 7 9 4");
  EXPECT_EQ(db.count("ks_crud"), 0);
}

}  // namespace
}  // namespace dz::store
