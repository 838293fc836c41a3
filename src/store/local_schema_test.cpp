/*
 * Pins the declared schema so that an accidental change to a table, its sync mode, an index or a
 * column type fails here. Two lookup helpers find a table or a column type by name in the shared
 * schema and throw when it does not exist. The tests compare the full ordered list of tables, have
 * the engine validate and encode the schema, and then check options, indexes and selected types.
 */
#include "store/local_schema.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/db/schema_json.h"

namespace dz::store {
namespace {

using engine::ColumnData;
using engine::IndexedColumn;
using engine::Table;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The returned reference points into the shared static schema, so it outlives the call. A misspelt
// name throws, which fails the calling test with the name in the message.
const Table& table(const std::string& name) {
  const auto& tables = buildSyncSchema().tables();
  auto it = std::find_if(tables.begin(), tables.end(),
                         [&](const Table& t) { return t.name() == name; });
  if (it == tables.end()) throw std::runtime_error("no table " + name);
  return *it;
}

// Throws for an unknown column instead of returning a default type that a comparison might accept.
ColumnData columnType(const std::string& tableName, const std::string& column) {
  for (const auto& c : table(tableName).columns()) {
    if (c.name == column) return c.type;
  }
  throw std::runtime_error("no column " + tableName + "." + column);
}

// ElementsAre compares content, order and length together, so adding, removing or moving a table
// means updating this list: 23 names in all, eight of them local-only.
TEST(LocalSchema, ListsTheTwentyTwoTablesInOrderSevenOfThemLocalOnly) {
  const auto& schema = buildSyncSchema();
  std::vector<std::string> names;
  std::vector<std::string> localOnly;
  for (const auto& t : schema.tables()) {
    names.push_back(t.name());
    if (t.localOnly()) localOnly.push_back(t.name());
  }
  EXPECT_THAT(names,
              ElementsAre("carts", "orders", "order_lines", "payments", "_meta",
                          "commerce_upload_deadletter", "commerce_categories",
                          "commerce_products", "commerce_product_prices", "commerce_inventory",
                          "commerce_locations", "commerce_inventory_lots",
                          "commerce_inventory_movements", "commerce_inventory_lot_consumptions",
                          "commerce_pricing_tiers", "commerce_routes", "commerce_customers",
                          "commerce_orders", "commerce_order_items", "order_line_sources",
                          "order_rep_discounts", "commerce_payments", "commerce_settings"));
  // A synced table declared local by mistake would appear here, and a local one declared as synced
  // would be absent.
  EXPECT_THAT(localOnly, ElementsAre("carts", "orders", "order_lines", "payments", "_meta",
                                     "commerce_upload_deadletter", "order_line_sources",
                                     "order_rep_discounts"));
  EXPECT_THAT(schema.rawTables(), IsEmpty());
}

TEST(LocalSchema, IsBuiltOnceAndIsAcceptedByTheEngine) {
  // Compares addresses, not contents: two equal copies would fail.
  EXPECT_EQ(&buildSyncSchema(), &buildSyncSchema());
  EXPECT_NO_THROW(buildSyncSchema().validate());
  // Encoding fails when an index names an undeclared column.
  nlohmann::ordered_json json;
  // The assignment converts the schema to JSON through the engine's encoder, so index columns are
  // checked against the declared ones.
  EXPECT_NO_THROW(json = buildSyncSchema());
  EXPECT_EQ(json["tables"].size(), 23u);
}

// The engine supplies id itself, so no table may declare it. The other options must keep their
// defaults, since turning one on would change how the engine treats writes to that table.
TEST(LocalSchema, DeclaresNoIdAndOnlyDefaultOptionsBesideLocalOnly) {
  for (const auto& t : buildSyncSchema().tables()) {
    for (const auto& c : t.columns()) EXPECT_NE(c.name, "id") << t.name();
    EXPECT_FALSE(t.insertOnly()) << t.name();
    EXPECT_FALSE(t.trackMetadata()) << t.name();
    EXPECT_FALSE(t.trackPreviousValues().has_value()) << t.name();
    EXPECT_FALSE(t.ignoreEmptyUpdates()) << t.name();
    EXPECT_FALSE(t.viewNameOverride().has_value()) << t.name();
    for (const auto& index : t.indexes()) {
      for (const auto& column : index.columns) EXPECT_TRUE(column.ascending) << index.name;
    }
  }
}

// Index names are part of what is pinned, so renaming one fails even when its columns stay the
// same.
TEST(LocalSchema, IndexesAreNamedAndOrderedAsTheQueriesExpect) {
  const auto& inventory = table("commerce_inventory").indexes();
  // ASSERT stops the test here on a wrong count; the element accesses below would otherwise read
  // past the end.
  ASSERT_EQ(inventory.size(), 2u);
  EXPECT_EQ(inventory[0].name, "commerce_inventory_product");
  EXPECT_THAT(inventory[0].columns, ElementsAre(IndexedColumn{"product_id", true}));
  EXPECT_EQ(inventory[1].name, "commerce_inventory_location");
  EXPECT_THAT(inventory[1].columns, ElementsAre(IndexedColumn{"location_id", true}));

  const auto& lots = table("commerce_inventory_lots").indexes();
  ASSERT_EQ(lots.size(), 1u);
  EXPECT_EQ(lots[0].name, "commerce_lots_product_loc");
  // The order matters: product_id has to come first for a search by product alone to use the
  // index.
  EXPECT_THAT(lots[0].columns, ElementsAre(IndexedColumn{"product_id", true},
                                           IndexedColumn{"location_id", true}));

  for (const char* name : {"_meta", "commerce_upload_deadletter", "commerce_categories",
                           "commerce_locations", "commerce_pricing_tiers", "commerce_routes",
                           "commerce_settings"}) {
    EXPECT_THAT(table(name).indexes(), IsEmpty()) << name;
  }
  // The index name is not simply the table name plus the column: it says prices_product, not
  // product_prices_product. at(0) throws if the index is gone.
  EXPECT_EQ(table("commerce_product_prices").indexes().at(0).name, "commerce_prices_product");
}

// The legacy order number is text, such as "N-L1", while the synced one is an integer, so the two
// cannot be copied across unchanged. Legacy lines name a product by SKU, synced items by product
// id, which is why the migration needs the catalogue.
TEST(LocalSchema, LegacyLedgerColumnsDifferFromTheSyncedOnes) {
  EXPECT_EQ(columnType("orders", "number"), ColumnData::text);
  EXPECT_EQ(columnType("commerce_orders", "number"), ColumnData::integer);
  EXPECT_EQ(columnType("order_lines", "sku"), ColumnData::text);
  EXPECT_EQ(columnType("commerce_order_items", "product_id"), ColumnData::text);
  EXPECT_EQ(columnType("commerce_order_items", "quantity"), ColumnData::integer);
  EXPECT_EQ(columnType("commerce_payments", "amount"), ColumnData::real);
  EXPECT_EQ(columnType("commerce_settings", "show_receipt_name"), ColumnData::integer);
}

}  // namespace
}  // namespace dz::store
