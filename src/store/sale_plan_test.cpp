/*
 * Tests applying and planning sales against a test database, and with them the reading of earlier
 * sources, the pending-create check and the pair sort. The applying tests build their plans by
 * hand, so their results do not depend on how planning chooses. The planning tests share stock
 * laid out in three locations and look at the returned plans. Outcomes are read back as SQL text
 * rows or compared as whole InventorySaleError values.
 */
#include "store/sale_plan.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/inventory_cache.h"
#include "store/pending_create.h"
#include "store/sale_sources.h"
#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using test::saleErrorOf;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Builds a plan for "order-1" whose operation id derives from the movement id, so "m1" gets
// "op-m1". The braces fill SaleLinePlan by position, and several neighbouring members are strings,
// so a changed member order could still compile with values swapped. movementId is copied because
// it is used twice.
SaleLinePlan plan(std::string movementId, std::string product, std::string location,
                  std::int64_t qty, std::vector<LotConsumptionSlice> slices = {}) {
  return {movementId, "op-" + movementId, std::move(product), std::move(location),
          qty,        "order-1",          std::move(slices)};
}

// GoogleTest constructs a new fixture object for each test, so no test sees rows left by another.
class SalePlan : public ::testing::Test {
 protected:
  test::StoreDatabase db;
};

TEST_F(SalePlan, WritesTheMovementConsumptionsAndBothDecrements) {
  // The sale of 6 takes all 3 of lot-a and 3 of the 5 in lot-b, leaving 0 and 2, and brings the
  // cache from 10 to 4. lot-b has no unit cost, and its slice carries 0.
  db.lot("lot-a", "p", "van", 3, 2.5, "2024-01-01");
  db.lot("lot-b", "p", "van", 5, std::nullopt, "2024-02-01");
  db.cache("inv", "p", "van", 10);
  // Empties the upload queue after the setup, so that the counts at the end cover the sale alone.
  db.exec("DELETE FROM ks_crud");

  db.write([](engine::Transaction& tx) {
    applySalePlan(tx, {plan("m1", "p", "van", 6, {{"lot-a", 3, 2.5}, {"lot-b", 3, 0}})}, "rep-7");
  });

  // In SQLite, joining NULL with || makes the whole text NULL, so the columns the sale leaves
  // unset go through IFNULL.
  EXPECT_THAT(db.texts("SELECT id || ' ' || type || ' ' || product_id || ' ' || from_location_id"
                       " || ' ' || IFNULL(to_location_id, 'NULL') || ' ' || qty || ' ' || ref_type"
                       " || ' ' || ref_id || ' ' || op_id || ' ' || created_by || ' ' ||"
                       " IFNULL(created_at, 'NULL') FROM commerce_inventory_movements"),
              ElementsAre("m1 sale p van NULL 6 order order-1 op-m1 rep-7 NULL"));
  EXPECT_THAT(db.texts("SELECT movement_id || ' ' || lot_id || ' ' || qty || ' ' || unit_cost"
                       " FROM commerce_inventory_lot_consumptions ORDER BY lot_id"),
              ElementsAre("m1 lot-a 3 2.5", "m1 lot-b 3 0.0"));
  EXPECT_THAT(db.texts("SELECT qty_remaining FROM commerce_inventory_lots ORDER BY id"),
              ElementsAre("0", "2"));
  EXPECT_EQ(db.text("SELECT qty FROM commerce_inventory"), "4");
  // Every row change is queued for upload: the movement, two consumptions, two lots, the cache.
  EXPECT_EQ(db.count("ks_crud"), 6);
  // The three inserts are PUTs: one movement and two consumptions. The other three entries are the
  // updates of two lots and the cache row.
  EXPECT_EQ(db.count("ks_crud", "json_extract(data, '$.op') = 'PUT'"), 3);
}

TEST_F(SalePlan, CacheDecrementDrawsPositiveRowsThenChargesTheFirstRow) {
  struct Case {
    std::int64_t sale;
    std::vector<std::string> rowsAfter;  // r1, r2
  };
  // The rows start at 2 and 3. A sale of 4 takes 2 and 2, leaving 0 and 1; a sale of 5 empties
  // both; a sale of 7 empties both and charges the remaining 2 to r1, giving -2.
  for (const Case& c : {Case{4, {"0", "1"}}, Case{5, {"0", "0"}}, Case{7, {"-2", "0"}}}) {
    // Each case needs its own database, because the fixture's one would carry the previous sale's
    // decrements into the next case.
    test::StoreDatabase fresh;
    fresh.cache("r1", "p", "van", 2);
    fresh.cache("r2", "p", "van", 3);
    fresh.cache("elsewhere", "p", "shop", 9);
    fresh.write([&](engine::Transaction& tx) {
      applySalePlan(tx, {plan("m", "p", "van", c.sale)}, "rep");
    });
    EXPECT_EQ(
        fresh.texts("SELECT qty FROM commerce_inventory WHERE location_id = 'van' ORDER BY id"),
        c.rowsAfter)
        << "sale of " << c.sale;
    // Stock of the same product at another location must not help to cover the sale.
    EXPECT_EQ(fresh.text("SELECT qty FROM commerce_inventory WHERE id = 'elsewhere'"), "9");
  }
}

TEST_F(SalePlan, WithoutCacheRowsASaleInsertsANegativeRow) {
  db.write([](engine::Transaction& tx) { applySalePlan(tx, {plan("m", "p", "van", 3)}, "rep"); });
  // The full quantity is charged to a new row, 0 - 3 = -3, so the cache total still moves by
  // exactly 3.
  EXPECT_THAT(
      db.texts("SELECT product_id || ' ' || location_id || ' ' || qty FROM commerce_inventory"),
      ElementsAre("p van -3"));
  // A plan without slices writes its movement and touches no lot.
  EXPECT_EQ(db.count("commerce_inventory_movements"), 1);
  EXPECT_EQ(db.count("commerce_inventory_lot_consumptions"), 0);
}

TEST_F(SalePlan, AShortLotRollsTheWholeTransactionBack) {
  // The first plan can be written in full and the second cannot, so rows of "m1" would remain if
  // the failure undid only the plan that failed.
  db.lot("lot-p", "p", "van", 4, 1.0, "2024-01-01");
  db.lot("lot-q", "q", "van", 2, 1.0, "2024-01-01");
  db.cache("inv-p", "p", "van", 4);
  db.cache("inv-q", "q", "van", 2);
  // The upload queue has to roll back too, or changes that never took effect would be uploaded.
  const std::int64_t queuedBefore = db.count("ks_crud");

  // The second plan was made when its lot still held 3.
  const auto error = saleErrorOf([&] {
    db.write([](engine::Transaction& tx) {
      applySalePlan(tx,
                    {plan("m1", "p", "van", 4, {{"lot-p", 4, 1.0}}),
                     plan("m2", "q", "van", 3, {{"lot-q", 3, 1.0}})},
                    "rep");
    });
  });
  EXPECT_EQ(error, InventorySaleError::insufficientStock("q", "van", 3, 2));
  EXPECT_EQ(db.count("commerce_inventory_movements"), 0);
  EXPECT_EQ(db.count("commerce_inventory_lot_consumptions"), 0);
  EXPECT_THAT(db.texts("SELECT qty_remaining FROM commerce_inventory_lots ORDER BY id"),
              ElementsAre("4", "2"));
  EXPECT_THAT(db.texts("SELECT qty FROM commerce_inventory ORDER BY id"), ElementsAre("4", "2"));
  EXPECT_EQ(db.count("ks_crud"), queuedBefore);
}

TEST_F(SalePlan, AMissingLotIsAShortageOfEverything) {
  // A lot id that matches no row counts as a lot holding 0, so the error reports a need of 2 and a
  // have of 0.
  const auto error = saleErrorOf([&] {
    db.write([](engine::Transaction& tx) {
      applySalePlan(tx, {plan("m", "p", "van", 2, {{"gone", 2, 1.0}})}, "rep");
    });
  });
  EXPECT_EQ(error, InventorySaleError::insufficientStock("p", "van", 2, 0));
}

// Planning: three locations hold the product; the order's earlier source holds too little.
class SalePlanning : public SalePlan {
 protected:
  // Cache and lots agree for "big" (4 + 3 + 2 = 9) and "old" (2), while "mid" has 7 in the cache
  // and no lot. The lots of "big" are inserted out of date order, so a plan that followed
  // insertion order would start with big-2 and fail the tests.
  void SetUp() override {
    db.cache("c-old", "p", "old", 2);
    db.cache("c-big", "p", "big", 9);
    db.cache("c-mid", "p", "mid", 7);
    db.lot("big-2", "p", "big", 4, 3.0, "2024-03-01");
    db.lot("big-1", "p", "big", 3, 2.0, "2024-01-01");
    db.lot("big-3", "p", "big", 2, 4.0, "2024-05-01");
    db.lot("old-1", "p", "old", 2, 1.0, "2024-01-01");
  }

  // planOrderSale takes a Transaction, so planning goes through db.write although it changes
  // nothing; the callback's result is passed back.
  std::vector<SaleLinePlan> planLines(const std::vector<OrderItemWrite>& lines,
                                      const ProductLocations& earlier) {
    return db.write(
        [&](engine::Transaction& tx) { return planOrderSale(tx, lines, "o", earlier); });
  }
};

TEST_F(SalePlanning, PrefersTheLocationHoldingMostOverAnEarlierSourceTooSmall) {
  // "old" holds 2 of the 5 needed, and of the two locations that cover the line, 9 in "big" beats
  // 7 in "mid". FIFO then takes all 3 of big-1 and 2 of the 4 in big-2, and does not reach big-3.
  const auto plans = planLines({{"p", 5, 1.0, ""}}, {{"p", "old"}});
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].locationId, "big");
  EXPECT_EQ(plans[0].qty, 5);
  EXPECT_EQ(plans[0].orderId, "o");
  EXPECT_EQ(plans[0].productId, "p");
  // Oldest lot first by receipt day.
  EXPECT_THAT(plans[0].consumptions, ElementsAre(LotConsumptionSlice{"big-1", 3, 2.0},
                                                 LotConsumptionSlice{"big-2", 2, 3.0}));
  EXPECT_NE(plans[0].movementId, plans[0].opId);
  // The text form of a UUID has 36 characters, and the one at index 14 is the version digit.
  EXPECT_EQ(plans[0].movementId.size(), 36u);
  EXPECT_EQ(plans[0].movementId[14], '7');
  EXPECT_EQ(db.count("commerce_inventory_movements"), 0);
}

TEST_F(SalePlanning, KeepsAnEarlierSourceThatCoversTheLine) {
  // The line asks for exactly the 7 that "mid" holds, which pins the comparison as "at least".
  // "big" holds more, but a covering earlier source is taken before totals are compared.
  const auto plans = planLines({{"p", 7, 1.0, ""}}, {{"p", "mid"}});
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].locationId, "mid");
  EXPECT_THAT(plans[0].consumptions, IsEmpty());  // "mid" has no lots
}

TEST_F(SalePlanning, WhenNoLocationCoversKeepsTheEarlierSourceAndCutsWhatItsLotsHold) {
  // Not even the 9 in "big" reach 12, so no location covers the line. The choice returns to "old",
  // whose lots give min(2, 12) = 2, while the plan keeps the full 12.
  const auto plans = planLines({{"p", 12, 1.0, ""}}, {{"p", "old"}});
  ASSERT_EQ(plans.size(), 1u);
  EXPECT_EQ(plans[0].locationId, "old");
  EXPECT_EQ(plans[0].qty, 12);
  EXPECT_THAT(plans[0].consumptions, ElementsAre(LotConsumptionSlice{"old-1", 2, 1.0}));
}

TEST_F(SalePlanning, ANewProductFallsBackToTheFirstEarlierSourceByProductId) {
  // "n" is held nowhere; the earlier sources of "b" and "a" name two locations, "a" sorts first.
  const auto plans =
      planLines({{"n", 2, 1.0, ""}, {"p", 0, 1.0, ""}}, {{"b", "mid"}, {"a", "old"}});
  ASSERT_EQ(plans.size(), 1u);  // the line of 0 gets no plan
  // "n" has neither cached stock nor an earlier source of its own, so the location recorded for
  // "a" is borrowed for it.
  EXPECT_EQ(plans[0].locationId, "old");
  EXPECT_THAT(plans[0].consumptions, IsEmpty());
}

TEST_F(SalePlanning, WithoutAnySourceTheLineIsShort) {
  EXPECT_EQ(saleErrorOf([&] {
              planLines({{"n", 2, 1.0, ""}}, {});
            }),
            InventorySaleError::insufficientStock("n", "", 2, 0));
  // An earlier source that is empty text is no source either.
  EXPECT_EQ(saleErrorOf([&] {
              // The empty entry is turned down twice: as the source of "n" itself, and as the
              // fallback, because it is also the first pair in the map.
              planLines({{"n", 2, 1.0, ""}}, {{"n", ""}});
            }),
            InventorySaleError::insufficientStock("n", "", 2, 0));
}

TEST_F(SalePlan, EarlierSourcesPreferWhatTheSaleMovementsRecord) {
  db.write([](engine::Transaction& tx) {
    applySalePlan(tx, {plan("m1", "p", "van", 1), plan("m2", "q", "shop", 1)}, "rep");
  });
  db.exec(
      "INSERT INTO order_line_sources (id, order_id, product_id, location_id) VALUES "
      "('s1', 'order-1', 'p', 'store'), ('s2', 'order-1', 'r', 'store'),"
      "('s3', 'order-1', 's', NULL), ('s4', 'order-2', 't', 'store')");
  // "p" keeps "van" from its movement over "store" from its line row, and "r" comes from the line
  // rows alone. "s" drops out for its NULL location and "t" because it belongs to another order.
  const auto sources =
      db.read([](engine::ConnectionContext& c) { return earlierSaleSources(c, "order-1"); });
  EXPECT_EQ(sources, (ProductLocations{{"p", "van"}, {"q", "shop"}, {"r", "store"}}));
  const auto lineSources =
      db.read([](engine::ConnectionContext& c) { return readOrderLineSources(c, "order-1"); });
  // Read without merging, the line rows still give "store" for "p", and "s" stays in the map with
  // empty text.
  EXPECT_EQ(lineSources, (ProductLocations{{"p", "store"}, {"r", "store"}, {"s", ""}}));
}

TEST_F(SalePlan, PendingCreateDependsOnTheQueuedPutAndTheOrderMarks) {
  const auto pending = [&](const std::string& orderId) {
    return db.read([&](engine::ConnectionContext& c) { return isPendingCreate(c, orderId); });
  };
  // These inserts queue a PUT for each order, the state of an order created here and not yet
  // uploaded.
  db.exec(
      "INSERT INTO commerce_orders (id, status) VALUES ('fresh', 'confirmed'),"
      "('edited', 'confirmed'), ('loaded', 'confirmed'), ('synced', 'confirmed')");
  // The PUTs of "edited" and "loaded" stay in the queue, so their false results below must come
  // from the marks on the rows.
  db.exec("UPDATE commerce_orders SET edited = 1 WHERE id = 'edited'");
  db.exec("UPDATE commerce_orders SET manifest_op = 'load' WHERE id = 'loaded'");
  // "synced" was uploaded already: its PUT is gone, a later change queued a PATCH.
  db.exec("DELETE FROM ks_crud WHERE json_extract(data, '$.id') = 'synced'");
  db.exec("UPDATE commerce_orders SET paid = 1 WHERE id = 'synced'");
  db.exec(
      "INSERT INTO commerce_orders (id) VALUES ('gone'); DELETE FROM commerce_orders WHERE id = "
      "'gone'");

  EXPECT_TRUE(pending("fresh"));
  EXPECT_FALSE(pending("edited"));
  EXPECT_FALSE(pending("loaded"));
  EXPECT_FALSE(pending("synced"));
  EXPECT_TRUE(pending("gone"));  // queued PUT, row missing
  // This id was not inserted at all, so neither a queued PUT nor a row exists for it.
  EXPECT_FALSE(pending("never"));
}

TEST(SalePlanSort, SortPairsByKeyIsStable) {
  // The values number the input order, which makes stability visible: "2" stays before "4" and "1"
  // before "3". "B" sorts ahead of "a" because strings compare by character code, where capitals
  // come first.
  std::vector<std::pair<std::string, std::string>> pairs = {
      {"b", "1"}, {"a", "2"}, {"b", "3"}, {"a", "4"}, {"B", "5"}};
  sortPairsByKey(pairs);
  EXPECT_THAT(pairs, ElementsAre(std::pair<std::string, std::string>{"B", "5"},
                                 std::pair<std::string, std::string>{"a", "2"},
                                 std::pair<std::string, std::string>{"a", "4"},
                                 std::pair<std::string, std::string>{"b", "1"},
                                 std::pair<std::string, std::string>{"b", "3"}));
}

}  // namespace
}  // namespace dz::store
