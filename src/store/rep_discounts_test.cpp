// The rep's own discount on an order, kept on the device: written with the order, replaced by a
// later record, carried to an order's replacement and gone with a deleted order; never uploaded.
#include "store/rep_discounts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "store/order_lifecycle.h"
#include "store/place_order.h"
#include "store/supersede_order.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

class RepDiscounts : public ::testing::Test {
 protected:
  void place(const std::string& id, std::optional<double> repDiscount) {
    NewOrder order;
    order.orderId = id;
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = "confirmed";
    order.fulfillmentMode = "delivery";
    order.discount = 0.03;
    order.repDiscount = repDiscount;
    order.items = {{"p", 1, 1.1, ""}, {"q", 1, 1.13, ""}};
    db.write([&](engine::Transaction& tx) { placeOrder(tx, order); });
  }

  std::optional<model::RecordedRepDiscount> record(const std::string& id) {
    return db.read([&](engine::ConnectionContext& c) { return readRepDiscount(c, id); });
  }

  std::optional<double> recorded(const std::string& id) {
    const auto found = record(id);
    return found ? std::optional<double>(found->discount) : std::nullopt;
  }

  test::StoreDatabase db;
};

TEST_F(RepDiscounts, FollowTheOrderOnTheDeviceOnly) {
  place("none", std::nullopt);
  place("o1", 0.0);
  EXPECT_EQ(recorded("none"), std::nullopt);
  EXPECT_EQ(recorded("o1"), 0.0);
  // Nothing of the record is queued for upload.
  EXPECT_EQ(db.count("ks_crud", "data LIKE '%order_rep_discounts%'"), 0);

  // A later record replaces the earlier; a meaningless discount is recorded as none given.
  db.write([](engine::Transaction& tx) { recordRepDiscount(tx, "o1", 0.05); });
  EXPECT_EQ(recorded("o1"), 0.05);
  EXPECT_EQ(db.count("order_rep_discounts", "order_id = 'o1'"), 1);
  db.write([](engine::Transaction& tx) { recordRepDiscount(tx, "o1", -2); });
  EXPECT_EQ(recorded("o1"), 0.0);
  db.write([](engine::Transaction& tx) { recordRepDiscount(tx, "o1", 0.1); });
  EXPECT_EQ(record("o1")->writeOff, std::nullopt);

  // A write-off's record keeps the amounts it left; a later plain record drops them, and
  // amounts that are not numbers are not kept.
  db.write([](engine::Transaction& tx) {
    recordRepDiscount(tx, "o1", 3.3, model::OrderAmounts{.net = 151.307, .total = 148.005});
  });
  ASSERT_TRUE(record("o1")->writeOff);
  EXPECT_EQ(record("o1")->discount, 3.3);
  EXPECT_EQ(record("o1")->writeOff->net, 151.307);
  EXPECT_EQ(record("o1")->writeOff->total, 148.005);
  db.write([](engine::Transaction& tx) { recordRepDiscount(tx, "o1", 0.1); });
  EXPECT_EQ(record("o1")->writeOff, std::nullopt);
  db.write([](engine::Transaction& tx) {
    recordRepDiscount(tx, "o1", 0.1, model::OrderAmounts{.net = 2.23, .total = std::numeric_limits<double>::quiet_NaN()});
  });
  EXPECT_EQ(record("o1")->writeOff, std::nullopt);
  db.write([](engine::Transaction& tx) {
    recordRepDiscount(tx, "o1", 0.1, model::OrderAmounts{.net = 2.23, .total = 2.13});
  });

  // The replacement of a refused edit carries the rep's discount; the old order, never seen by
  // the server, is deleted with its record.
  SupersedingOrder replacement;
  replacement.orderId = "o2";
  replacement.customerId = "shop";
  replacement.orderDate = "2024-06-01";
  replacement.status = "confirmed";
  replacement.discount = 0.13;
  replacement.fulfillmentMode = "delivery";
  replacement.items = {{"p", 1, 1.1, ""}, {"q", 1, 1.13, ""}};
  db.write([&](engine::Transaction& tx) { supersedeOrder(tx, "o1", replacement); });
  EXPECT_EQ(recorded("o2"), 0.1);
  ASSERT_TRUE(record("o2")->writeOff);
  EXPECT_EQ(record("o2")->writeOff->total, 2.13);
  EXPECT_EQ(recorded("o1"), std::nullopt);
}

}  // namespace
}  // namespace dz::store
