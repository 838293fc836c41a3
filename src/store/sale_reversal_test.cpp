/*
 * Tests the reversal of order sales by selling through applySalePlan and then reversing, so what
 * gets undone is what a real sale wrote. Some tests change the stock tables between the two steps,
 * to show what happens when a cache row or a lot has gone. Results are checked on lots, cache,
 * movements and consumptions, and on the returned movement ids.
 */
#include "store/sale_reversal.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/sale_plan.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class SaleReversal : public ::testing::Test {
 protected:
  void sell(const std::vector<SaleLinePlan>& plans) {
    db.write([&](engine::Transaction& tx) { applySalePlan(tx, plans, "rep"); });
  }
  std::vector<std::string> reverse(const std::string& orderId) {
    return db.write([&](engine::Transaction& tx) { return reverseOrderSale(tx, orderId); });
  }
  // Gives one text per lot and per cache row. ORDER BY 1 sorts the combined rows, so two snapshots
  // can be compared directly.
  std::vector<std::string> stockRows() {
    return db.texts(
        "SELECT 'lot ' || id || ' ' || qty_remaining FROM commerce_inventory_lots UNION ALL "
        "SELECT 'inv ' || product_id || '@' || location_id || ' ' || qty FROM commerce_inventory "
        "ORDER BY 1");
  }

  test::StoreDatabase db;
};

TEST_F(SaleReversal, GivesBackExactlyWhatTheSaleTook) {
  db.lot("l1", "p", "van", 2, 1.0, "2024-01-01");
  db.lot("l2", "p", "van", 5, 2.0, "2024-02-01");
  db.lot("lq", "q", "shop", 4, 1.0, "2024-01-01");
  db.cache("i-p1", "p", "van", 1);
  db.cache("i-p2", "p", "van", 6);
  db.cache("i-q", "q", "shop", 4);
  const auto before = stockRows();

  // The sale of p takes more than the cache's first row, and the sale of q more than its lots.
  sell({{"m1", "op1", "p", "van", 4, "order", {{"l1", 2, 1.0}, {"l2", 2, 2.0}}},
        {"m2", "op2", "q", "shop", 6, "order", {{"lq", 4, 1.0}}},
        {"other", "op3", "p", "van", 1, "another-order", {{"l2", 1, 2.0}}}});
  // Makes sure the sales changed something; otherwise the checks after the reversal could pass
  // without any stock having moved.
  ASSERT_NE(stockRows(), before);

  EXPECT_THAT(reverse("order"), ElementsAre("m1", "m2"));

  // Lots and cache totals are back where they were, less the other order's unit.
  EXPECT_EQ(db.text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'l1'"), "2");
  // l2 goes from 5 to 2 through both orders (2 and 1 units) and gets 2 back, which leaves 4.
  EXPECT_EQ(db.text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'l2'"), "4");
  EXPECT_EQ(db.text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lq'"), "4");
  // Only the sum is checked, as units return to the first row whichever row gave them: 1 + 6 - 4 -
  // 1 + 4 = 6.
  EXPECT_EQ(db.text("SELECT SUM(qty) FROM commerce_inventory WHERE product_id = 'p'"), "6");
  // The sale of 6 took the cache from 4 to -2, and the full 6 come back, although lq gave and
  // regains only 4.
  EXPECT_EQ(db.text("SELECT SUM(qty) FROM commerce_inventory WHERE product_id = 'q'"), "4");
  EXPECT_THAT(db.texts("SELECT id FROM commerce_inventory_movements"), ElementsAre("other"));
  EXPECT_THAT(db.texts("SELECT movement_id FROM commerce_inventory_lot_consumptions"),
              ElementsAre("other"));
}

TEST_F(SaleReversal, AnOrderWithoutSaleMovementsChangesNothing) {
  // A transfer that refers to the same order must stay, so the reversal has to select by type as
  // well as by reference.
  db.exec(
      "INSERT INTO commerce_inventory_movements (id, type, product_id, qty, ref_type, ref_id) "
      "VALUES ('t', 'transfer', 'p', 3, 'order', 'order')");
  db.cache("i", "p", "van", 5);
  // An unchanged queue length shows that the reversal wrote nothing, not even an update that
  // leaves values as they were.
  const std::int64_t queued = db.count("ks_crud");
  EXPECT_THAT(reverse("order"), IsEmpty());
  EXPECT_EQ(db.count("commerce_inventory_movements"), 1);
  EXPECT_EQ(db.count("ks_crud"), queued);
}

TEST_F(SaleReversal, ReturnedUnitsGetACacheRowWhenTheSourceHasNone) {
  db.lot("l1", "p", "van", 3, 1.0, "2024-01-01");
  db.cache("i", "p", "van", 3);
  sell({{"m1", "op1", "p", "van", 3, "order", {{"l1", 3, 1.0}}}});
  // The source's cache rows disappeared meanwhile (say, a sync replaced them).
  db.exec("DELETE FROM commerce_inventory");

  EXPECT_THAT(reverse("order"), ElementsAre("m1"));
  EXPECT_THAT(
      db.texts("SELECT product_id || ' ' || location_id || ' ' || qty FROM commerce_inventory"),
      ElementsAre("p van 3"));
  EXPECT_EQ(db.text("SELECT qty_remaining FROM commerce_inventory_lots"), "3");
}

TEST_F(SaleReversal, ALotThatNoLongerExistsIsPassedOver) {
  db.lot("l1", "p", "van", 2, 1.0, "2024-01-01");
  db.lot("l2", "p", "van", 2, 1.0, "2024-02-01");
  db.cache("i", "p", "van", 4);
  sell({{"m1", "op1", "p", "van", 4, "order", {{"l1", 2, 1.0}, {"l2", 2, 1.0}}}});
  db.exec("DELETE FROM commerce_inventory_lots WHERE id = 'l1'");

  EXPECT_THAT(reverse("order"), ElementsAre("m1"));
  // The 2 units of l1 have no lot to return to and are not moved to l2, which gets back just its
  // own 2.
  EXPECT_THAT(db.texts("SELECT id || ' ' || qty_remaining FROM commerce_inventory_lots"),
              ElementsAre("l2 2"));
  // The cache still regains all 4 units, because its credit follows the movement and not the lots.
  EXPECT_EQ(db.text("SELECT qty FROM commerce_inventory"), "4");
  EXPECT_EQ(db.count("commerce_inventory_lot_consumptions"), 0);
}

}  // namespace
}  // namespace dz::store
