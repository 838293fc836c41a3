/*
 * Runs the store's product, category and reference-data operations against a database that the
 * tests fill with raw SQL. A test seeds rows, runs a store operation to its end, then reads the
 * outcome back through a watch's list or a direct query. Seeding a synced table queues changes
 * just as the store's own writes do, so tests that check the queued entries empty ks_crud between
 * seeding and the operation. Expected lists are compared in order, which also pins the sorting of
 * the queries and the sequence of the queued changes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "store/commerce_store.h"
#include "store/commerce_store_error.h"
#include "store/testing/test_commerce_store.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;

// Leaves the image path, minimum price, price id, inventory id and stock unset, so whatever a test
// later reads in those fields came from the database and not from the saved argument.
SyncedProduct product(std::string id, std::string name, double price) {
  SyncedProduct p;
  p.id = std::move(id);
  p.name = std::move(name);
  p.brand = "Brand";
  p.categoryKey = "drinks";
  p.pack = "6x1L";
  p.unit = "box";
  p.abbr = "AP";
  p.barcode = "622100";
  p.price = price;
  return p;
}

class CatalogueOps : public test::StoreTest {
 protected:
  // The ids are pasted into the SQL text as they are, so they must not contain a single quote. A
  // negative quantity is allowed, and several rows may share one product and location.
  void cache(const std::string& id, const std::string& productId, const std::string& location,
             std::int64_t qty) {
    exec("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES ('" + id +
         "', '" + productId + "', '" + location + "', " + std::to_string(qty) + ")");
  }

  // "<id>=<qty>" of every cache row of `productId` at `location`, by id.
  std::vector<std::string> cacheRows(const std::string& productId, const std::string& location) {
    return texts("SELECT id || '=' || qty FROM commerce_inventory WHERE product_id = '" +
                 productId + "' AND location_id = '" + location + "' ORDER BY id");
  }

  // Opens a new watch on each call, so its first list shows what is committed at that moment. The
  // stream is dropped on return, which ends the task feeding it.
  std::vector<SyncedProduct> products() {
    auto watch = store().watchProducts();
    return next(watch);
  }
};

TEST_F(CatalogueOps, ProductsCarryTheirLowestIdPriceRowAndStockOverAllLocations) {
  exec("INSERT INTO commerce_products (id, name, packaging, image_path) VALUES "
       "('p-c', 'Cherry', NULL, NULL), ('p-a', 'Apple', '6x1L', 'a.png'), ('p-b', 'Banana', "
       "'box', NULL)");
  // pr-2 goes in before pr-1 and has the lower price, so reading 7.5 proves that the row is picked
  // by lowest id and not by insertion order or price. Its NULL minimum stays absent; the 4.0 of
  // pr-2 is not borrowed.
  exec("INSERT INTO commerce_product_prices (id, product_id, price, min_price) VALUES "
       "('pr-2', 'p-a', 5.0, 4.0), ('pr-1', 'p-a', 7.5, NULL), ('pr-9', 'p-b', 3.0, 2.5)");
  // Stock sums both locations, 5 + (-2) = 3, while the inventory id is the lowest one, inv-1,
  // whatever its location.
  cache("inv-2", "p-a", "store", 5);
  cache("inv-1", "p-a", "van", -2);

  const auto rows = products();
  ASSERT_EQ(rows.size(), 3u);
  const SyncedProduct& apple = rows[0];
  EXPECT_EQ(apple.name, "Apple");
  EXPECT_EQ(apple.pack, "6x1L");
  EXPECT_EQ(apple.imagePath, "a.png");
  EXPECT_EQ(apple.priceId, "pr-1");
  EXPECT_EQ(apple.price, 7.5);
  EXPECT_EQ(apple.minPrice, std::nullopt);
  EXPECT_EQ(apple.inventoryId, "inv-1");
  EXPECT_EQ(apple.stock, 3);
  // No reorder point was stored for the product, so 24 is the default that the read supplies.
  EXPECT_EQ(apple.reorderPoint, 24);

  EXPECT_EQ(rows[1].name, "Banana");
  EXPECT_EQ(rows[1].minPrice, 2.5);

  // A product with neither a price nor a cache row must still be listed, with empty ids and zeros.
  // A query that required a match in those tables would lose it.
  const SyncedProduct& cherry = rows[2];
  EXPECT_EQ(cherry.priceId, "");
  EXPECT_EQ(cherry.price, 0);
  EXPECT_EQ(cherry.minPrice, std::nullopt);
  EXPECT_EQ(cherry.inventoryId, "");
  EXPECT_EQ(cherry.stock, 0);
  EXPECT_EQ(cherry.reorderPoint, 24);
}

TEST_F(CatalogueOps, SavingAProductKeepsOnePriceRowAndNeverChangesItsStock) {
  exec("INSERT INTO commerce_products (id, name, image_path) VALUES ('p-a', 'Old', 'a.png')");
  exec("INSERT INTO commerce_product_prices (id, product_id, price, min_price) VALUES "
       "('pr-2', 'p-a', 5.0, 4.0), ('pr-1', 'p-a', 7.5, 6.0)");
  cache("inv-1", "p-a", "store", 5);
  cache("inv-2", "p-a", "store", -2);
  cache("inv-0", "p-a", "van", 10);
  // Drops the entries queued by the seeding, so that the list checked at the end holds the save's
  // changes alone.
  exec("DELETE FROM ks_crud");

  run(store().saveProduct(product("p-a", "Apple", 9), /*isNew=*/false, "store"));

  const auto rows = products();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Apple");
  EXPECT_EQ(rows[0].brand, "Brand");
  EXPECT_EQ(rows[0].categoryKey, "drinks");
  EXPECT_EQ(rows[0].pack, "6x1L");
  EXPECT_EQ(rows[0].barcode, "622100");
  EXPECT_EQ(rows[0].imagePath, "a.png") << "the image path is not the editor's to write";
  // The argument carried no price id, so the save has to find the existing rows itself: it keeps
  // the lowest id, pr-1, with its minimum of 6.0, and deletes pr-2.
  EXPECT_EQ(rows[0].priceId, "pr-1");
  EXPECT_EQ(rows[0].price, 9);
  EXPECT_EQ(rows[0].minPrice, 6.0) << "the minimum price is kept";
  // The total is the same before and after: 5 - 2 + 10 = 13. At the store location the two rows
  // become inv-1 with 3, and the van's row is untouched because only the bound location is folded.
  EXPECT_EQ(rows[0].stock, 13);
  EXPECT_EQ(count("commerce_product_prices"), 1);
  EXPECT_THAT(cacheRows("p-a", "store"), ElementsAre("inv-1=3"));
  EXPECT_THAT(cacheRows("p-a", "van"), ElementsAre("inv-0=10"));
  // The sequence matters as well as the content: the product first, then its price rows, then the
  // cache rows, with the kept row patched before the extra one is deleted.
  EXPECT_THAT(queuedEntries(),
              ElementsAre("PATCH commerce_products p-a", "PATCH commerce_product_prices pr-1",
                          "DELETE commerce_product_prices pr-2",
                          "PATCH commerce_inventory inv-1", "DELETE commerce_inventory inv-2"));
}

TEST_F(CatalogueOps, SavingFoldsTheStoreLocationsCacheRowsIntoTheLowestId) {
  // The queued count is one patch if the kept row's quantity changes, plus one delete per extra
  // row. For 1, 2, 3 that is a patch to 6 and two deletes, so 3; for 2, 0 the sum equals what c0
  // already holds, so only the delete remains. Rows that cancel out leave c0 at 0 instead of
  // vanishing.
  struct Case {
    const char* what;
    std::vector<std::int64_t> quantities;  // rows c0, c1, … at the store location
    std::vector<std::string> after;
    std::size_t queuedInventoryChanges;
  };
  const std::vector<Case> cases = {
      {"no row", {}, {}, 0},
      {"one row", {5}, {"c0=5"}, 0},
      {"two rows", {5, -2}, {"c0=3"}, 2},
      {"rows that cancel out", {4, -4}, {"c0=0"}, 2},
      {"an extra empty row", {2, 0}, {"c0=2"}, 1},
      {"three rows", {1, 2, 3}, {"c0=6"}, 3},
  };
  int round = 0;
  for (const Case& c : cases) {
    // Rows of earlier rounds stay in the tables, so each round needs a product id of its own.
    const std::string id = "p" + std::to_string(round++);
    exec("INSERT INTO commerce_products (id, name) VALUES ('" + id + "', 'x')");
    for (std::size_t i = 0; i < c.quantities.size(); ++i) {
      cache(id + "-c" + std::to_string(i), id, "store", c.quantities[i]);
    }
    exec("DELETE FROM ks_crud");

    run(store().saveProduct(product(id, "x", 1), false, "store"));

    std::vector<std::string> expected;
    for (const auto& row : c.after) expected.push_back(id + "-" + row);
    EXPECT_EQ(cacheRows(id, "store"), expected) << c.what;
    // Filters on the table name inside the queued data, because the same save also queues product
    // and price changes.
    EXPECT_EQ(static_cast<std::size_t>(count("ks_crud", "data LIKE '%commerce_inventory%'")),
              c.queuedInventoryChanges)
        << c.what;
  }
}

TEST_F(CatalogueOps, SavingANewProductCreatesOnePriceRowAndNoStock) {
  run(store().saveProduct(product("p-new", "Dates", 4), /*isNew=*/true, "store"));

  const auto rows = products();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "Dates");
  EXPECT_EQ(rows[0].abbr, "AP");
  EXPECT_EQ(rows[0].price, 4);
  EXPECT_EQ(rows[0].minPrice, std::nullopt);
  EXPECT_EQ(rows[0].stock, 0);
  const std::string priceId = rows[0].priceId;
  // Must stop the test on failure, since the next check indexes into the string. In the
  // 36-character form the version digit follows 8 + 1 + 4 + 1 characters, at index 14.
  ASSERT_EQ(priceId.size(), 36u);
  EXPECT_EQ(priceId[14], '7') << "a UUIDv7 id: " << priceId;
  EXPECT_EQ(count("commerce_inventory"), 0);

  // Saving it again updates that row.
  run(store().saveProduct(product("p-new", "Dates", 6), false, "store"));
  // The id must be the one generated by the first save. The price reads 6.0 because SQLite writes
  // a real number as text with a decimal point.
  EXPECT_EQ(text("SELECT id || '=' || price FROM commerce_product_prices"), priceId + "=6.0");
}

TEST_F(CatalogueOps, AnEmptyLocationFailsAndSavesNothing) {
  exec("INSERT INTO commerce_products (id, name) VALUES ('p-a', 'Old')");
  // Two price rows and two cache rows are what a successful save would fold into one each, so
  // finding both pairs intact shows that no part of the save was kept.
  exec("INSERT INTO commerce_product_prices (id, product_id, price) VALUES "
       "('pr-1', 'p-a', 1.0), ('pr-2', 'p-a', 2.0)");
  cache("inv-1", "p-a", "store", 5);
  cache("inv-2", "p-a", "store", -2);
  const auto before = products();
  const auto queued = run(store().pendingUploadCount());

  // Both the update and the insert path must refuse the empty location.
  for (const bool isNew : {false, true}) {
    const std::string id = isNew ? "p-new" : "p-a";
    try {
      run(store().saveProduct(product(id, "Apple", 9), isNew, ""));
      // Records the failure without leaving the loop, so the other path is still tried.
      ADD_FAILURE() << "the save succeeded";
    } catch (const CommerceStoreError& error) {
      EXPECT_EQ(error, CommerceStoreError::missingBoundLocation());
    }
  }

  EXPECT_EQ(products(), before);
  EXPECT_EQ(count("commerce_product_prices"), 2);
  EXPECT_EQ(count("commerce_inventory"), 2);
  // Compared with the count taken before, since the seeding entries were left in the queue here.
  EXPECT_EQ(run(store().pendingUploadCount()), queued);
}

TEST_F(CatalogueOps, DeletingAProductRemovesCacheAndPriceRowsBeforeTheProduct) {
  exec("INSERT INTO commerce_products (id, name) VALUES ('p-a', 'Apple'), ('p-b', 'Banana')");
  exec("INSERT INTO commerce_product_prices (id, product_id, price) VALUES "
       "('pr-a', 'p-a', 1.0), ('pr-b', 'p-b', 2.0)");
  cache("inv-a", "p-a", "store", 5);
  cache("inv-b", "p-b", "store", 1);
  exec("INSERT INTO commerce_inventory_lots (id, product_id, location_id, qty_remaining) VALUES "
       "('lot-a', 'p-a', 'store', 5)");
  exec("DELETE FROM ks_crud");

  run(store().deleteProduct("p-a"));

  // Dependent rows are queued for deletion before the product they refer to, so the upload sees
  // them in that sequence. The rows of p-b must not appear.
  EXPECT_THAT(queuedEntries(),
              ElementsAre("DELETE commerce_inventory inv-a", "DELETE commerce_product_prices pr-a",
                          "DELETE commerce_products p-a"));
  EXPECT_EQ(count("commerce_inventory_lots"), 1) << "lots stay";
  const auto rows = products();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].id, "p-b");
  EXPECT_EQ(rows[0].stock, 1);
}

TEST_F(CatalogueOps, TheProductWatchFollowsPricesAndStock) {
  exec("INSERT INTO commerce_products (id, name) VALUES ('p-a', 'Apple')");
  // One watch stays open across the later writes; it has to run again for changes in the price and
  // inventory tables, although neither write touches commerce_products.
  auto watch = store().watchProducts();
  EXPECT_EQ(next(watch).at(0).price, 0);

  exec("INSERT INTO commerce_product_prices (id, product_id, price) VALUES ('pr', 'p-a', 2.0)");
  using Rows = std::vector<SyncedProduct>;
  // Waits for a list that shows the change instead of taking the next one, as the number of
  // deliveries in between is not fixed.
  EXPECT_EQ(nextWhere<Rows>(watch, [](const Rows& r) { return r.at(0).price == 2; }).at(0).priceId,
            "pr");
  cache("inv", "p-a", "van", 7);
  EXPECT_EQ(nextWhere<Rows>(watch, [](const Rows& r) { return r.at(0).stock != 0; }).at(0).stock,
            7);
}

TEST_F(CatalogueOps, StockWatchesReadLocationsCacheRowsAndOpenLots) {
  // The NULL columns of l-main exercise the defaults: type reads as store, active as true and the
  // note as empty. The explicit 0 of l-van must stay false.
  exec("INSERT INTO commerce_locations (id, name, type, is_active, note) VALUES "
       "('l-van', 'Van 1', 'van', 0, 'north'), ('l-main', 'Main', NULL, NULL, NULL)");
  cache("inv-1", "p-a", "l-main", -3);
  // Product comes before date in the sort: lot-4 of p-b was received before lot-2 but comes last.
  // lot-1 has the oldest stated day for p-a and is still left out, because nothing remains in it.
  exec("INSERT INTO commerce_inventory_lots "
       "(id, product_id, location_id, unit_cost, qty_remaining, received_at) VALUES "
       "('lot-4', 'p-b', 'l-main', 2.0, 1, '2026-01-01'), "
       "('lot-3', 'p-a', 'l-main', NULL, 2, '2026-02-01'), "
       "('lot-2', 'p-a', 'l-main', 1.0, 5, '2026-01-15'), "
       "('lot-1', 'p-a', 'l-main', 1.0, 0, '2026-01-01'), "
       "('lot-0', 'p-a', 'l-main', 1.5, 4, NULL)");

  auto locations = store().watchLocations();
  EXPECT_THAT(next(locations),
              ElementsAre(SyncedLocation{"l-main", "Main", "store", true, ""},
                          SyncedLocation{"l-van", "Van 1", "van", false, "north"}));

  auto inventory = store().watchInventory();
  EXPECT_THAT(next(inventory), ElementsAre(InventoryCacheRow{"inv-1", "p-a", "l-main", -3}));

  auto lots = store().watchLots();
  const auto open = next(lots);
  std::vector<std::string> ids;
  for (const auto& lot : open) ids.push_back(lot.id);
  // Empty lots are left out; the rest come oldest first per product (a NULL day sorts first).
  EXPECT_THAT(ids, ElementsAre("lot-0", "lot-2", "lot-3", "lot-4"));
  EXPECT_EQ(open[0].receivedAt, "");
  // An unknown cost stays absent instead of becoming 0, which would read as a free lot.
  EXPECT_EQ(open[2].unitCost, std::nullopt);
  EXPECT_EQ(open[2].qtyRemaining, 2);
}

TEST_F(CatalogueOps, ReferenceWatchesListCategoriesTiersAndRoutesByName) {
  // Rows are inserted in reverse of the expected order, so the sorting must come from the query.
  // NULL colour parts read as 0.
  exec("INSERT INTO commerce_categories (id, key, name, color_l, color_c, color_h) VALUES "
       "('cat-2', 'sweets', 'Sweets', 0.5, 0.1, 30), ('cat-1', 'drinks', 'Drinks', NULL, NULL, "
       "NULL)");
  exec("INSERT INTO commerce_pricing_tiers (id, key, name) VALUES ('t-2', 'vip', 'VIP'), "
       "('t-1', 'retail', 'Retail')");
  exec("INSERT INTO commerce_routes (id, name) VALUES ('r-2', 'West'), ('r-1', 'East')");

  auto categories = store().watchCategories();
  EXPECT_THAT(next(categories),
              ElementsAre(SyncedCategory{"cat-1", "drinks", "Drinks", 0, 0, 0},
                          SyncedCategory{"cat-2", "sweets", "Sweets", 0.5, 0.1, 30}));
  auto tiers = store().watchPricingTiers();
  EXPECT_THAT(next(tiers), ElementsAre(SyncedTier{"t-1", "retail", "Retail"},
                                       SyncedTier{"t-2", "vip", "VIP"}));
  auto routes = store().watchRoutes();
  EXPECT_THAT(next(routes), ElementsAre(SyncedRoute{"r-1", "East"}, SyncedRoute{"r-2", "West"}));
}

TEST_F(CatalogueOps, CategoryWritesKeepTheKeyAndLeaveProductsAlone) {
  run(store().insertCategory(SyncedCategory{"cat-1", "drinks", "Drinks", 0.6, 0.1, 200}));
  // The category passed to the store has no parent field, so the value is set by SQL to show that
  // an update leaves columns it does not carry alone.
  exec("UPDATE commerce_categories SET parent_key = 'food' WHERE id = 'cat-1'");
  exec("INSERT INTO commerce_products (id, name, category_key) VALUES ('p-a', 'Apple', 'drinks')");

  // The changed key must be ignored: products refer to their category by key, and a rename would
  // cut them off.
  run(store().updateCategory(SyncedCategory{"cat-1", "changed", "Cold drinks", 0.7, 0.2, 210}));
  auto categories = store().watchCategories();
  EXPECT_THAT(next(categories),
              ElementsAre(SyncedCategory{"cat-1", "drinks", "Cold drinks", 0.7, 0.2, 210}));
  EXPECT_EQ(text("SELECT parent_key FROM commerce_categories"), "food");

  run(store().deleteCategory("cat-1"));
  // Deleting an id that does not exist has to finish without an error.
  run(store().deleteCategory("unknown"));
  EXPECT_EQ(count("commerce_categories"), 0);
  // The delete does not cascade: the product keeps the key of a category that is gone, so readers
  // must cope with a key that matches none.
  EXPECT_EQ(text("SELECT category_key FROM commerce_products"), "drinks");
}

}  // namespace
}  // namespace dz::store
