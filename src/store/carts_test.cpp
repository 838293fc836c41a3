/*
 * Tests saving and loading of carts against a store database. The fixture's save() and load() wrap
 * the functions under test in a write and a read of that database. Direct SQL is used where a test
 * needs rows that saveCart would not write, or must see what is stored behind the maps.
 */
#include "store/carts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;

class Carts : public ::testing::Test {
 protected:
  // A failure inside saveCart comes out of db.write(), which lets a test expect it here.
  void save(const std::string& shopId, const CartQuantities& quantities, const CartNotes& notes) {
    db.write([&](engine::Transaction& tx) { saveCart(tx, shopId, quantities, notes); });
  }
  SavedCarts load() {
    return db.read([](engine::ConnectionContext& c) { return loadCarts(c); });
  }

  test::StoreDatabase db;
};

TEST_F(Carts, SaveReplacesOneCustomersCartAndLoadGivesItBack) {
  save("shop-1", {{"p", 2}, {"q", 5}}, {{"p", "old note"}});
  save("shop-2", {{"p", 1}}, {});
  // The second save for shop-1 changes p, leaves out q, and offers quantities 0 and -1, a note on
  // a line that is dropped (r) and a note with no line at all (z). Only p and t may remain, and
  // shop-2 must be untouched.
  save("shop-1", {{"p", 3}, {"r", 0}, {"s", -1}, {"t", 1}},
       {{"p", "بدون سكر"}, {"r", "x"}, {"z", "y"}});

  const SavedCarts carts = load();
  EXPECT_EQ(carts.quantities, (std::map<std::string, CartQuantities>{
                                  {"shop-1", {{"p", 3}, {"t", 1}}}, {"shop-2", {{"p", 1}}}}));
  // Lines below 1 and notes without a line are not stored; an empty note is no entry.
  EXPECT_EQ(carts.notes, (std::map<std::string, CartNotes>{{"shop-1", {{"p", "بدون سكر"}}}}));
  // quote() tells an empty text from NULL: t, saved without a note, is stored as '' and not as
  // NULL.
  EXPECT_THAT(
      db.texts("SELECT quote(note) FROM carts WHERE shop_id = 'shop-1' ORDER BY product_id"),
      ElementsAre("'بدون سكر'", "''"));
  // The cart table stays on the device.
  EXPECT_EQ(db.count("ks_crud"), 0);
}

// The old row goes although no new one is inserted, and the note does not keep the line alive.
TEST_F(Carts, SavingOnlyZeroQuantitiesEmptiesTheCart) {
  save("shop-1", {{"p", 2}}, {});
  save("shop-1", {{"p", 0}}, {{"p", "note"}});
  EXPECT_EQ(db.count("carts"), 0);
  EXPECT_TRUE(load().quantities.empty());
}

TEST_F(Carts, AFailedSaveKeepsTheOldCart) {
  save("shop-1", {{"p", 2}}, {});
  // The quantities are a sorted map, so the delete and the insert of "a" have already run when
  // "boom" is refused. Finding "p 2" afterwards shows that both were rolled back.
  db.exec(
      "CREATE TEMP TRIGGER refuse BEFORE INSERT ON carts WHEN NEW.product_id = 'boom' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(save("shop-1", {{"a", 1}, {"boom", 1}}, {}), engine::DarireruError);
  EXPECT_THAT(db.texts("SELECT product_id || ' ' || qty FROM carts"), ElementsAre("p 2"));
}

TEST_F(Carts, LoadKeepsStoredQuantitiesAndFailsWholeOnAMissingRequiredColumn) {
  // Inserted directly, because saveCart skips quantities below 1 and writes no NULL note.
  db.exec(
      "INSERT INTO carts (id, shop_id, product_id, qty, note) VALUES "
      "('1', 's', 'p', 0, NULL), ('2', 's', 'q', -2, 'n')");
  const SavedCarts carts = load();
  EXPECT_EQ(carts.quantities,
            (std::map<std::string, CartQuantities>{{"s", {{"p", 0}, {"q", -2}}}}));
  EXPECT_EQ(carts.notes, (std::map<std::string, CartNotes>{{"s", {{"q", "n"}}}}));

  // One row without a quantity makes the load throw, although the two rows before it are still
  // readable.
  db.exec("INSERT INTO carts (id, shop_id, product_id, qty) VALUES ('3', 's', 'r', NULL)");
  EXPECT_THROW(load(), engine::SqlCursorError);
}

}  // namespace
}  // namespace dz::store
