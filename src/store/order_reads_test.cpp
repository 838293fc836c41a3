/*
 * Checks the order reads against a test store database. The first test writes through placeOrder
 * and reads the result back with loadOrder, which ties the two together; the others insert rows
 * with plain SQL to reach values that placeOrder does not write, such as a server number, an
 * unknown status or NULL columns. The last one covers the joined list from loadOrders, its sort
 * order and its row for an order without items.
 */
#include "store/order_reads.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/place_order.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class LoadOrder : public ::testing::Test {
 protected:
  // Runs loadOrder inside a read of the database. The order comes back as a value, so the tests
  // can inspect it after the read has ended.
  std::optional<model::Order> load(const std::string& id) {
    return db.read([&](engine::ConnectionContext& c) { return loadOrder(c, id); });
  }

  test::StoreDatabase db;
};

TEST_F(LoadOrder, GivesBackAPlacedOrderWithItsItems) {
  NewOrder placed;
  placed.orderId = "o1";
  placed.customerId = "shop";
  placed.orderDate = "2024-06-01";
  placed.status = "confirmed";
  placed.paid = true;
  placed.discount = 1.5;
  placed.note = "note";
  placed.createdBy = "rep";
  placed.fulfillmentMode = "delivery";
  // The two lines differ in every field, and the second has an empty note, so a mix-up between
  // rows or columns shows in the comparison.
  placed.items = {{"p", 2, 3.5, "a"}, {"q", 1, 0.25, ""}};
  db.write([&](engine::Transaction& tx) { placeOrder(tx, placed); });

  const auto order = load("o1");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->id, "o1");
  EXPECT_EQ(order->customerId, "shop");
  EXPECT_EQ(order->date, "2024-06-01");
  EXPECT_EQ(order->status, model::OrderStatus::confirmed);
  EXPECT_TRUE(order->paid);
  EXPECT_EQ(order->discount, 1.5);
  EXPECT_EQ(order->note, "note");
  EXPECT_EQ(order->createdBy, "rep");
  EXPECT_EQ(order->fulfillmentMode, model::FulfillmentMode::delivery);
  // placeOrder writes no number, so the order reads back with an empty one and as pending,
  // although its status is confirmed.
  EXPECT_EQ(order->number, "");
  EXPECT_TRUE(order->pending);
  EXPECT_FALSE(order->supersedesOrderId);
  EXPECT_FALSE(order->loadedLocationId);
  // The single-order query has no ORDER BY, so the items are compared without regard to order.
  EXPECT_THAT(order->items, ::testing::UnorderedElementsAre(model::OrderItem{"p", 2, 3.5, "a"},
                                                            model::OrderItem{"q", 1, 0.25, ""}));
}

TEST_F(LoadOrder, ReadsNumberStatusAndModeTexts) {
  db.exec(
      "INSERT INTO commerce_orders (id, number, status, fulfillment_mode, loaded_location_id,"
      " supersedes_order_id, delivery_date) VALUES"
      " ('n42', 42, 'delivered', 'delivery', 'van-1', 'old', '2024-06-03'),"
      " ('odd', NULL, 'archived', 'drone', NULL, NULL, NULL),"
      " ('nulls', NULL, NULL, NULL, NULL, NULL, NULL)");
  struct Case {
    const char* id;
    const char* number;
    bool pending;
    model::OrderStatus status;
    model::FulfillmentMode mode;
  };
  // An unknown status text such as 'archived' reads as pending, but a NULL status reads as
  // confirmed, which cannot come from the pending fallback that loadOrder passes. An unknown mode
  // and a NULL one both read as van.
  const Case cases[] = {
      {"n42", "ORD-42", false, model::OrderStatus::delivered, model::FulfillmentMode::delivery},
      {"odd", "", true, model::OrderStatus::pending, model::FulfillmentMode::van},
      {"nulls", "", true, model::OrderStatus::confirmed, model::FulfillmentMode::van},
  };
  for (const Case& c : cases) {
    const auto order = load(c.id);
    ASSERT_TRUE(order) << c.id;
    EXPECT_EQ(order->number, c.number) << c.id;
    EXPECT_EQ(order->pending, c.pending) << c.id;
    EXPECT_EQ(order->status, c.status) << c.id;
    EXPECT_EQ(order->fulfillmentMode, c.mode) << c.id;
    EXPECT_THAT(order->items, IsEmpty()) << c.id;
  }
  // Dereferenced without a check because the loop has already asserted that this order loads; a
  // failed ASSERT_TRUE there leaves the test.
  const auto n42 = load("n42");
  EXPECT_EQ(n42->loadedLocationId, "van-1");
  EXPECT_EQ(n42->supersedesOrderId, "old");
  EXPECT_EQ(n42->deliveryDate, "2024-06-03");
}

TEST_F(LoadOrder, AnUnknownOrderIsNothing) { EXPECT_FALSE(load("missing")); }

TEST_F(LoadOrder, OrdersListNewestFirstWithOneRowPerItem) {
  // Orders a and b share a day and c is one day later. With two items for a, one for c and none
  // for b, the join gives 2 + 1 + 1 = 4 rows.
  db.exec(
      "INSERT INTO commerce_orders (id, order_date) VALUES ('a', '2024-06-01'),"
      " ('b', '2024-06-01'), ('c', '2024-06-02')");
  db.exec(
      "INSERT INTO commerce_order_items (id, order_id, product_id, quantity) VALUES"
      " ('i1', 'a', 'p', 1), ('i2', 'a', 'q', 2), ('i3', 'c', 'p', 3)");
  const auto rows = db.read([](engine::ConnectionContext& c) { return loadOrders(c); });
  std::vector<std::string> seen;
  for (const OrderLineRow& row : rows)
    seen.push_back(row.orderId + ":" + row.productId.value_or("-"));
  // Same-day orders by id descending; the rows of one order's items follow no stated order.
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[0], "c:p");
  EXPECT_EQ(seen[1], "b:-");
  EXPECT_THAT((std::vector<std::string>{seen[2], seen[3]}),
              ::testing::UnorderedElementsAre("a:p", "a:q"));
  // Row 1 is the one for b: its item columns are NULL from the left join and must read as absent,
  // not as zero.
  EXPECT_FALSE(rows[1].qty);
  EXPECT_FALSE(rows[1].unitPrice);
}

}  // namespace
}  // namespace dz::store
