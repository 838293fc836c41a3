/*
 * Runs loadVan against a real store database and checks its results in the tables. Tests seed
 * source lots and a cache total separately, often with different quantities, because a load is
 * limited by whichever is smaller. They then compare the returned totals with the lots,
 * consumptions, cache rows and movements left behind. The last two tests cover order marking and
 * the rollback of a load that fails partway. Some also count ks_crud entries to show that no
 * upload was queued.
 */
#include "store/van_load.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Passed to loadVan explicitly, so the expected dates do not depend on the day the tests run. It
// differs from the seeded lots' dates, which shows which of the two a new lot gets.
constexpr const char* kToday = "2024-06-01";

class LoadVan : public ::testing::Test {
 protected:
  // Loads from "wh" to "van" in one write transaction. An exception from loadVan leaves through
  // db.write, which the failure test relies on for its rollback.
  VanLoadResult run(std::vector<VanLoadLine> lines, bool createMissing,
                    std::vector<std::string> orderIds = {}) {
    const VanLoad load{"ref-1",      "wh", "van", std::move(lines), "rep-7", std::move(orderIds),
                       createMissing};
    return db.write([&](engine::Transaction& tx) { return loadVan(tx, load, kToday); });
  }
  // SUM over no rows is NULL, so a location without a cache row reads "none" and cannot be
  // mistaken for a total of 0.
  std::string cacheAt(const std::string& location, const std::string& product = "p") {
    return db.text("SELECT IFNULL(SUM(qty), 'none') FROM commerce_inventory WHERE product_id = '" +
                   product + "' AND location_id = '" + location + "'");
  }
  // Flattens each movement into one text. A receipt has no origin, and joining a NULL with ||
  // would make the whole text NULL, hence the IFNULL. Sorting by type puts "receipt" before
  // "transfer".
  std::vector<std::string> movements() {
    return db.texts(
        "SELECT type || ' ' || IFNULL(from_location_id, 'NULL') || '>' || to_location_id"
        " || ' ' || qty || ' ' || ref_type || ' ' || ref_id || ' ' || created_by || ' '"
        " || created_at FROM commerce_inventory_movements ORDER BY type");
  }

  test::StoreDatabase db;
};

// A line of 10 from a source whose lots hold 6 and whose cache holds 8, with create-missing on
// and off.
class LoadVanModes : public LoadVan, public ::testing::WithParamInterface<bool> {};

// The lots hold 4 + 2 = 6, the cache 8, and the line asks for 10, so the lots set the limit: 6
// move and 4 are left to create or drop.
TEST_P(LoadVanModes, MovesWhatTheSourceHoldsAndCreatesTheRestWhenAsked) {
  const bool createMissing = GetParam();
  db.lot("old", "p", "wh", 4, 2.5, "2024-01-01");
  // This lot has no cost; its consumption and its destination lot are expected to show 0.0.
  db.lot("new", "p", "wh", 2, std::nullopt, "2024-03-01");
  db.cache("c", "p", "wh", 8);

  const VanLoadResult result = run({{"p", 10}}, createMissing);
  EXPECT_EQ(result.transferred, 6);
  EXPECT_EQ(result.created, createMissing ? 4 : 0);

  // Source lots emptied oldest first; one consumption per lot with its cost.
  EXPECT_THAT(db.texts("SELECT qty_remaining FROM commerce_inventory_lots WHERE location_id = 'wh'"
                       " ORDER BY id"),
              ElementsAre("0", "0"));
  // Sorted by lot id, "new" comes before "old", which is the reverse of the order in which they
  // are consumed.
  EXPECT_THAT(db.texts("SELECT lot_id || ' ' || qty || ' ' || unit_cost"
                       " FROM commerce_inventory_lot_consumptions ORDER BY lot_id"),
              ElementsAre("new 2 0.0", "old 4 2.5"));
  // Destination lots carry the costs over and point at the transfer movement.
  const std::string transferId =
      db.text("SELECT id FROM commerce_inventory_movements WHERE type = 'transfer'");
  // Lots that came by transfer are picked by their source movement, which a created lot lacks.
  // Their ids are generated, so the cost serves as the sort key.
  EXPECT_THAT(db.texts("SELECT qty_received || ' ' || qty_remaining || ' ' || unit_cost || ' ' ||"
                       " received_at || ' ' || (source_movement_id = '" +
                       transferId +
                       "') ||"
                       " ' ' || (op_id IS NOT NULL) FROM commerce_inventory_lots"
                       " WHERE location_id = 'van' AND source_movement_id IS NOT NULL"
                       " ORDER BY unit_cost DESC"),
              ElementsAre("4 4 2.5 2024-06-01 1 1", "2 2 0.0 2024-06-01 1 1"));
  // 8 - 6 = 2: the units that the cache counts but no lot backs stay at the source.
  EXPECT_EQ(cacheAt("wh"), "2");
  if (createMissing) {
    // The created lot has no source movement, so its link to the receipt is the op_id they share.
    EXPECT_THAT(db.texts("SELECT qty_received || ' ' || qty_remaining || ' ' || unit_cost || ' ' ||"
                         " IFNULL(source_movement_id, 'NULL') || ' ' || (op_id = (SELECT op_id"
                         " FROM commerce_inventory_movements WHERE type = 'receipt'))"
                         " FROM commerce_inventory_lots WHERE location_id = 'van'"
                         " AND source_movement_id IS NULL"),
                ElementsAre("4 4 0.0 NULL 1"));
    EXPECT_THAT(movements(), ElementsAre("receipt NULL>van 4 load ref-1 rep-7 2024-06-01",
                                         "transfer wh>van 6 load ref-1 rep-7 2024-06-01"));
    // 6 moved plus 4 created end up in the same cache total.
    EXPECT_EQ(cacheAt("van"), "10");
  } else {
    EXPECT_EQ(db.count("commerce_inventory_lots", "location_id = 'van'"), 2);
    EXPECT_THAT(movements(), ElementsAre("transfer wh>van 6 load ref-1 rep-7 2024-06-01"));
    EXPECT_EQ(cacheAt("van"), "6");
  }
}

// Runs the test once per flag value and ends the test names in "on" and "off".
INSTANTIATE_TEST_SUITE_P(CreateMissing, LoadVanModes, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "on" : "off"; });

// The reverse limit: 9 in the lots but 3 in the cache, so a line of 5 moves 3 and the lot keeps 6.
TEST_F(LoadVan, MovesNoMoreThanTheCacheAccountsFor) {
  db.lot("l", "p", "wh", 9, 1.0, "2024-01-01");
  db.cache("c", "p", "wh", 3);
  const VanLoadResult result = run({{"p", 5}}, false);
  EXPECT_EQ(result.transferred, 3);
  EXPECT_EQ(result.created, 0);
  EXPECT_EQ(db.text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'l'"), "6");
  EXPECT_EQ(cacheAt("wh"), "0");
}

TEST_F(LoadVan, ASourceWithoutLotsGivesNothing) {
  db.cache("c", "p", "wh", 8);
  // Counted after seeding, because the seeded cache row queues an upload entry of its own.
  const std::int64_t queued = db.count("ks_crud");

  EXPECT_EQ(run({{"p", 5}}, false).transferred, 0);
  EXPECT_EQ(db.count("ks_crud"), queued);  // nothing written at all

  const VanLoadResult result = run({{"p", 5}}, true);
  EXPECT_EQ(result.transferred, 0);
  EXPECT_EQ(result.created, 5);
  // The created units do not come out of the source, so its 8 stay although no lot backs them.
  EXPECT_EQ(cacheAt("wh"), "8");
  EXPECT_EQ(cacheAt("van"), "5");
  EXPECT_THAT(movements(), ElementsAre("receipt NULL>van 5 load ref-1 rep-7 2024-06-01"));
}

// With a cache of -3 and a line of 4, an unclamped minimum would move -3 and create 7. Expected
// are 0 moved and 4 created, with the source's lot and cache left as they were.
TEST_F(LoadVan, ANegativeSourceCacheMovesNothingAndCreatesOnlyTheLine) {
  db.lot("l", "p", "wh", 5, 1.0, "2024-01-01");
  db.cache("c", "p", "wh", -3);

  const VanLoadResult moveOnly = run({{"p", 4}}, false);
  EXPECT_EQ(moveOnly.transferred, 0);
  EXPECT_EQ(moveOnly.created, 0);
  EXPECT_EQ(db.count("commerce_inventory_movements"), 0);

  // Can reuse the same stock, since the first run moved nothing.
  const VanLoadResult created = run({{"p", 4}}, true);
  EXPECT_EQ(created.transferred, 0);
  EXPECT_EQ(created.created, 4);
  EXPECT_EQ(cacheAt("wh"), "-3");
  EXPECT_EQ(cacheAt("van"), "4");
  EXPECT_EQ(db.text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'l'"), "5");
}

TEST_F(LoadVan, LinesAreHandledOneByOneIntoOneDestinationRow) {
  db.lot("l", "p", "wh", 5, 1.0, "2024-01-01");
  db.cache("c", "p", "wh", 5);
  // The first line takes 2 of 5 and the second 2 of the remaining 3, so nothing is created even
  // with create-missing on. The lines of 0 and -1 are skipped and do not alter the totals.
  const VanLoadResult result = run({{"p", 2}, {"skipped", 0}, {"p", 2}, {"gone", -1}}, true);
  EXPECT_EQ(result.transferred, 4);
  EXPECT_EQ(result.created, 0);
  // The second transfer adds to the destination's existing cache row, while lots and movements
  // stay separate per line.
  EXPECT_EQ(db.count("commerce_inventory", "location_id = 'van'"), 1);
  EXPECT_EQ(cacheAt("van"), "4");
  EXPECT_EQ(db.count("commerce_inventory_movements", "type = 'transfer'"), 2);
  EXPECT_EQ(
      db.count("commerce_inventory_lots", "location_id = 'van' AND received_at = '2024-06-01'"), 2);
}

TEST_F(LoadVan, MarksTheOrdersEvenWithoutLines) {
  // "queued" still waits in the upload queue untouched; "uploaded" has left it.
  db.exec(
      "INSERT INTO commerce_orders (id, status) VALUES ('queued', 'confirmed'),"
      " ('uploaded', 'confirmed')");
  // Removing the queue entry that holds this order's id stands for a finished upload, so the order
  // no longer counts as a pending create.
  db.exec("DELETE FROM ks_crud WHERE json_extract(data, '$.id') = 'uploaded'");

  // "missing" has no order; the listing below still shows just two rows, so marking adds none.
  const VanLoadResult result = run({}, true, {"queued", "uploaded", "missing"});
  EXPECT_EQ(result.transferred, 0);
  EXPECT_EQ(result.created, 0);
  EXPECT_THAT(
      db.texts("SELECT id || ' ' || loaded_location_id || ' ' || IFNULL(manifest_op, 'NULL')"
               " FROM commerce_orders ORDER BY id"),
      ElementsAre("queued van NULL", "uploaded van load"));
  EXPECT_EQ(db.count("commerce_inventory_movements"), 0);
}

// Product p is loaded completely before q fails, so the checks cover a finished line as well as a
// half-done one.
TEST_F(LoadVan, AFailureLeavesNoTrace) {
  db.lot("l", "p", "wh", 5, 1.0, "2024-01-01");
  db.lot("lq", "q", "wh", 5, 1.0, "2024-01-01");
  db.cache("c", "p", "wh", 5);
  db.cache("cq", "q", "wh", 5);
  db.exec("INSERT INTO commerce_orders (id) VALUES ('o')");
  // The movement is the last row a transfer writes, so q's lots and cache totals have already
  // changed when the trigger refuses it. ABORT undoes just the failing statement; the earlier
  // writes go away with the transaction.
  db.exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON commerce_inventory_movements"
      " WHEN NEW.product_id = 'q' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const std::int64_t queued = db.count("ks_crud");

  EXPECT_THROW(run({{"p", 3}, {"q", 3}}, true, {"o"}), engine::DarireruError);
  EXPECT_THAT(db.texts("SELECT qty_remaining FROM commerce_inventory_lots ORDER BY id"),
              ElementsAre("5", "5"));
  EXPECT_THAT(db.texts("SELECT qty FROM commerce_inventory ORDER BY id"), ElementsAre("5", "5"));
  EXPECT_EQ(db.count("commerce_inventory_movements"), 0);
  EXPECT_EQ(db.count("commerce_inventory_lot_consumptions"), 0);
  // quote() turns a NULL column into the text "NULL". Orders are marked after the lines, so this
  // load never gets that far.
  EXPECT_EQ(db.text("SELECT quote(loaded_location_id) FROM commerce_orders"), "NULL");
  // The upload entries queued by p's writes must disappear too, or changes that were rolled back
  // locally would still be sent.
  EXPECT_EQ(db.count("ks_crud"), queued);
}

}  // namespace
}  // namespace dz::store
