/*
 * Checks placeOrder against a test store database with real stock, carts and an upload queue. The
 * fixture prepares one order that touches every table involved; each test adjusts it if needed,
 * places it in one write transaction and then reads the tables back with SQL. Two tests make the
 * write fail midway, at an item and at the stock, to show that the rollback takes back the steps
 * that had already succeeded.
 */
#include "store/place_order.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/carts.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A confirmed van order of three lines for "shop", whose second line is sold from two lots.
class PlaceOrder : public ::testing::Test {
 protected:
  // Sets up 2 + 9 = 11 units of "q" at "van", matching the cached quantity. The plan sells 3 of
  // them: 2 empty lot-1 and 1 comes from lot-2. The second shop's cart is there to show that
  // placing an order leaves other carts alone.
  void SetUp() override {
    db.lot("lot-1", "q", "van", 2, 1.25, "2024-01-01");
    db.lot("lot-2", "q", "van", 9, 1.5, "2024-02-01");
    db.cache("inv-q", "q", "van", 11);
    db.write([](engine::Transaction& tx) {
      saveCart(tx, "shop", {{"p", 1}, {"q", 3}}, {{"p", "n"}});
      saveCart(tx, "other-shop", {{"p", 4}}, {});
    });
    order.orderId = "order-1";
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = "confirmed";
    order.paid = true;
    order.discount = 2.5;
    // Text outside ASCII, which must come back unchanged from the database.
    order.note = "ملاحظة";
    order.createdBy = "rep-7";
    order.fulfillmentMode = "van";
    order.items = {{"p", 1, 10.0, "line note"}, {"q", 3, 4.75, ""}, {"r", 2, 1.0, ""}};
    // "r" has an empty source on purpose: it must leave no row in order_line_sources.
    order.lineSources = {{"p", "store"}, {"q", "van"}, {"r", ""}};
    order.salePlans = {
        {"mv-q", "op-q", "q", "van", 3, "order-1", {{"lot-1", 2, 1.25}, {"lot-2", 1, 1.5}}}};
  }

  void place() {
    db.write([&](engine::Transaction& tx) { placeOrder(tx, order); });
  }

  // Counts the queued uploads for one table and one operation, both read from the JSON in ks_crud.
  // New rows queue as PUT and changed ones as PATCH.
  std::int64_t queued(const std::string& type, const std::string& op = "PUT") {
    return db.count("ks_crud", "json_extract(data, '$.type') = '" + type +
                                   "' AND json_extract(data, '$.op') = '" + op + "'");
  }

  // A snapshot of what placing an order can change, for comparison before and after a failure. Row
  // counts alone would miss an update in place, so the lot and cache quantities are included as
  // values; the ks_crud count shows that no upload stays queued for an order that was rolled back.
  std::vector<std::string> traces() {
    return {std::to_string(db.count("commerce_orders")),
            std::to_string(db.count("commerce_order_items")),
            std::to_string(db.count("order_line_sources")),
            std::to_string(db.count("commerce_inventory_movements")),
            std::to_string(db.count("commerce_inventory_lot_consumptions")),
            db.text("SELECT group_concat(qty_remaining) FROM commerce_inventory_lots"),
            db.text("SELECT qty FROM commerce_inventory"),
            std::to_string(db.count("carts")),
            std::to_string(db.count("ks_crud"))};
  }

  test::StoreDatabase db;
  NewOrder order;
};

TEST_F(PlaceOrder, WritesEveryRowDeletesTheCartAndQueuesTheUploads) {
  place();

  // quote() turns NULL into the text NULL; without it a single NULL column would make the whole
  // concatenation NULL. In the expected text, 12.5 is two columns: paid 1 followed by discount
  // 2.5.
  EXPECT_THAT(
      db.texts("SELECT quote(id) || quote(customer_id) || quote(order_date) || quote(status)"
               " || quote(paid) || quote(discount) || quote(note) || quote(created_by) ||"
               " quote(supersedes_order_id) || quote(fulfillment_mode) ||"
               " quote(delivery_date) || quote(number) || quote(created_at) ||"
               " quote(loaded_location_id) || quote(edited) || quote(lifecycle_op) ||"
               " quote(manifest_op) FROM commerce_orders"),
      ElementsAre("'order-1''shop''2024-06-01''confirmed'12.5'ملاحظة''rep-7'NULL'van'"
                  "NULLNULLNULLNULLNULLNULLNULL"));
  // Items are inserted in list order, each with a new UUIDv7.
  EXPECT_THAT(db.texts("SELECT order_id || ' ' || product_id || ' ' || quantity || ' ' ||"
                       " unit_price || ' ' || note FROM commerce_order_items ORDER BY rowid"),
              ElementsAre("order-1 p 1 10.0 line note", "order-1 q 3 4.75 ", "order-1 r 2 1.0 "));
  // A UUID in text form has 36 characters, and the version digit is the 15th, after 8 + 1 + 4 + 1
  // characters of groups and hyphens.
  EXPECT_EQ(db.count("commerce_order_items", "length(id) = 36 AND substr(id, 15, 1) = '7'"), 3);
  // The empty source of "r" is not stored.
  EXPECT_THAT(db.texts("SELECT order_id || ' ' || product_id || ' ' || location_id"
                       " FROM order_line_sources ORDER BY product_id"),
              ElementsAre("order-1 p store", "order-1 q van"));
  EXPECT_THAT(db.texts("SELECT id || ' ' || ref_id || ' ' || qty || ' ' || created_by"
                       " FROM commerce_inventory_movements"),
              ElementsAre("mv-q order-1 3 rep-7"));
  // lot-1 goes from 2 to 0 and lot-2 from 9 to 8; the cache below drops by the same 3 units, from
  // 11 to 8.
  EXPECT_THAT(db.texts("SELECT qty_remaining FROM commerce_inventory_lots ORDER BY id"),
              ElementsAre("0", "8"));
  EXPECT_EQ(db.text("SELECT qty FROM commerce_inventory"), "8");
  EXPECT_THAT(db.texts("SELECT shop_id FROM carts"), ElementsAre("other-shop"));

  EXPECT_EQ(queued("commerce_orders"), 1);
  EXPECT_EQ(queued("commerce_order_items"), 3);
  EXPECT_EQ(queued("commerce_inventory_movements"), 1);
  EXPECT_EQ(queued("commerce_inventory_lot_consumptions"), 2);
  // Two lots changed, so two patches, while the cached quantity is a single row and gives one.
  EXPECT_EQ(queued("commerce_inventory_lots", "PATCH"), 2);
  EXPECT_EQ(queued("commerce_inventory", "PATCH"), 1);
  // The whole order is one upload transaction.
  EXPECT_EQ(db.text("SELECT count(DISTINCT tx_id) FROM ks_crud WHERE json_extract(data, '$.type')"
                    " IN ('commerce_orders', 'commerce_order_items')"),
            "1");
}

TEST_F(PlaceOrder, AFailureAtTheThirdItemLeavesNoTrace) {
  const auto before = traces();
  // The trigger refuses only product "r", the last item, so the order row and the items for "p"
  // and "q" are already written when the error comes.
  db.exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON commerce_order_items"
      " WHEN NEW.product_id = 'r' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(place(), engine::DarireruError);
  EXPECT_EQ(traces(), before);
  // Both lines of the cart survive, so the rep can try again.
  EXPECT_EQ(db.count("carts", "shop_id = 'shop'"), 2);
}

TEST_F(PlaceOrder, AStockShortageLeavesNoTrace) {
  // With lot-2 empty, lot-1 still covers 2 of the 3 units; the remaining 1 meets a stock of 0,
  // which are the last two figures of the expected error. By then the order, its items and its
  // line sources have been written and must be rolled back.
  db.exec("UPDATE commerce_inventory_lots SET qty_remaining = 0 WHERE id = 'lot-2'");
  // Taken after the update above, so the comparison covers only what the failed order did.
  const auto lotsBefore = db.texts("SELECT qty_remaining FROM commerce_inventory_lots ORDER BY id");
  EXPECT_EQ(test::saleErrorOf([&] { place(); }),
            InventorySaleError::insufficientStock("q", "van", 1, 0));
  EXPECT_EQ(db.count("commerce_orders"), 0);
  EXPECT_EQ(db.count("commerce_order_items"), 0);
  EXPECT_EQ(db.count("commerce_inventory_movements"), 0);
  EXPECT_EQ(db.texts("SELECT qty_remaining FROM commerce_inventory_lots ORDER BY id"), lotsBefore);
  EXPECT_EQ(db.count("carts", "shop_id = 'shop'"), 2);
}

TEST_F(PlaceOrder, ADraftWithoutPlansOrSourcesTouchesNoStock) {
  order.status = "pending";
  order.salePlans.clear();
  order.lineSources.clear();
  place();
  EXPECT_EQ(db.text("SELECT status FROM commerce_orders"), "pending");
  EXPECT_EQ(db.count("order_line_sources"), 0);
  EXPECT_EQ(db.count("commerce_inventory_movements"), 0);
  EXPECT_EQ(db.text("SELECT qty FROM commerce_inventory"), "11");
  // The cart goes even for a draft, because its deletion does not depend on status or stock.
  EXPECT_EQ(db.count("carts", "shop_id = 'shop'"), 0);
}

// The comparison is exact: "Delivery" with a capital is not recognised and becomes "van", as do
// the empty text and an unknown mode.
TEST_F(PlaceOrder, OnlyDeliveryIsKeptAsAFulfilmentMode) {
  const std::pair<const char*, const char*> cases[] = {{"delivery", "delivery"},
                                                       {"van", "van"},
                                                       {"Delivery", "van"},
                                                       {"", "van"},
                                                       {"pickup", "van"}};
  int n = 0;
  for (const auto& [given, stored] : cases) {
    order.orderId = "o" + std::to_string(++n);
    order.fulfillmentMode = given;
    // The plan must go because all five orders would share its fixed movement and operation ids,
    // and together they would need 15 units where 11 exist.
    order.salePlans.clear();
    place();
    EXPECT_EQ(
        db.text("SELECT fulfillment_mode FROM commerce_orders WHERE id = '" + order.orderId + "'"),
        stored)
        << given;
  }
}

TEST_F(PlaceOrder, RewritingLineSourcesReplacesOnlyThatOrdersRows) {
  place();
  // Placing order-1 stored "p" from store and "q" from van. The rewrite moves "q" to store, drops
  // "p" because the new map lacks it, and skips "r" for its empty location. The row of order-2 is
  // written first, so it would be lost if the delete reached beyond its own order.
  db.write([](engine::Transaction& tx) {
    rewriteOrderLineSources(tx, "order-2", {{"p", "van"}});
    rewriteOrderLineSources(tx, "order-1", {{"q", "store"}, {"r", ""}});
  });
  EXPECT_THAT(db.texts("SELECT order_id || ' ' || product_id || ' ' || location_id"
                       " FROM order_line_sources ORDER BY order_id, product_id"),
              ElementsAre("order-1 q store", "order-2 p van"));
}

}  // namespace
}  // namespace dz::store
