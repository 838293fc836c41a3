/*
 * Checks how the store's row types are built from query results, and how they compare and hash.
 * The fixture creates the local schema's tables in a temporary database; a test inserts rows with
 * exec and reads them with readAll, which hands each result row to the type's fromCursor. The
 * mappers find columns by result name, so the aliases in the query constants are part of what is
 * tested. The tests cover NULLs that become defaults, values copied as stored, and NULLs or
 * missing columns that fail the read. The equality test at the end needs no database.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/db/native_connection_lease.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/db/sql_cursor.h"
#include "store/cart_row.h"
#include "store/ledger_rows.h"
#include "store/local_schema.h"
#include "store/stock_records.h"
#include "store/synced_rows.h"
#include "testing/temp_dir.h"

namespace dz::store {
namespace {

using engine::NativeConnectionLease;
using engine::NativeStatementIterator;
using engine::RawSqliteConnection;
using engine::SqlCursorError;
using ::testing::ElementsAre;

// The store's product and orders queries, trimmed to what a row mapper reads.
constexpr const char* kProductQuery =
    "SELECT p.id, p.name, p.brand, p.category_key, p.packaging AS pack, p.unit, p.abbr, "
    "p.barcode, p.image_path, "
    "(SELECT pp.id FROM commerce_product_prices pp WHERE pp.product_id = p.id "
    " ORDER BY pp.id LIMIT 1) AS price_id, "
    "(SELECT pp.price FROM commerce_product_prices pp WHERE pp.product_id = p.id "
    " ORDER BY pp.id LIMIT 1) AS price, "
    "(SELECT pp.min_price FROM commerce_product_prices pp WHERE pp.product_id = p.id "
    " ORDER BY pp.id LIMIT 1) AS min_price, "
    "(SELECT i.id FROM commerce_inventory i WHERE i.product_id = p.id ORDER BY i.id LIMIT 1) "
    " AS inv_id, "
    "(SELECT COALESCE(SUM(i.qty), 0) FROM commerce_inventory i WHERE i.product_id = p.id) "
    " AS stock, "
    "NULL AS reorder_point FROM commerce_products p ORDER BY p.name";
// The LEFT JOIN gives an order with no items one row whose item columns are NULL, and an order
// with several items one row per item, repeating the order's fields. Both tables have a note
// column, so the aliases order_note and item_note keep them apart.
constexpr const char* kOrdersQuery =
    "SELECT o.id AS order_id, o.customer_id, o.order_date, o.status, o.paid, o.number, "
    "o.created_by, o.created_at, o.discount, o.supersedes_order_id, o.fulfillment_mode, "
    "o.delivery_date, o.loaded_location_id, o.note AS order_note, "
    "oi.product_id AS product_id, oi.quantity AS qty, oi.unit_price AS unit_price, "
    "oi.note AS item_note "
    "FROM commerce_orders o LEFT JOIN commerce_order_items oi ON oi.order_id = o.id "
    "ORDER BY o.order_date DESC, o.id DESC";
// There is no ORDER BY, so with several rows LIMIT 1 could pick a different one than expected.
// Each test here that reads settings therefore has a single row in the table.
constexpr const char* kSettingsQuery =
    "SELECT id, company_name, logo_path, contact_email, contact_phone, business_address, "
    "tax_number, default_locale, default_currency, timezone, receipt_footer, show_receipt_name, "
    "show_receipt_logo, order_number_format, payment_number_format, rounding_increment, "
    "rounding_mode, currency_decimals FROM commerce_settings LIMIT 1";
constexpr const char* kCustomersQuery =
    "SELECT id, name, area, address, phone, contact, pricing_tier_key, since, route_id "
    "FROM commerce_customers ORDER BY name";
constexpr const char* kCategoriesQuery =
    "SELECT id, key, name, color_l, color_c, color_h FROM commerce_categories ORDER BY name";
constexpr const char* kTiersQuery = "SELECT id, key, name FROM commerce_pricing_tiers";
constexpr const char* kRoutesQuery = "SELECT id, name FROM commerce_routes";
constexpr const char* kLocationsQuery =
    "SELECT id, name, type, is_active, note FROM commerce_locations ORDER BY name";
constexpr const char* kLotsQuery =
    "SELECT id, product_id, location_id, unit_cost, qty_remaining, received_at "
    "FROM commerce_inventory_lots ORDER BY id";
// Ordering by id makes the result independent of the order of insertion, which the tests rely on
// when they list the expected rows.
constexpr const char* kInventoryQuery =
    "SELECT id, product_id, location_id, qty FROM commerce_inventory ORDER BY id";
constexpr const char* kPaymentsQuery =
    "SELECT id, customer_id, payment_date, amount, method, note, number, order_id "
    "FROM commerce_payments ORDER BY payment_date DESC, id DESC";
// The table's id is not selected: a cart row is read without it.
constexpr const char* kCartsQuery = "SELECT shop_id, product_id, qty, note FROM carts";

// A database file with one plain table per table of the local schema: the implicit `id` and
// the declared columns with their types, without constraints, so a test can store NULL
// anywhere.
class RowTypes : public ::testing::Test {
 public:
  // The open flags let SQLite create the file, which does not exist yet in the new temporary
  // directory.
  RowTypes()
      : connection_(RawSqliteConnection::open(dir_.file("rows.sqlite").string(),
                                              SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)),
        lease_(connection_.connection()) {
    for (const auto& table : buildSyncSchema().tables()) {
      // The id is written here by hand, so the schema's column list must not hold it as well:
      // SQLite refuses a table with two columns of one name. Names are joined in without quotes
      // and so must be valid bare identifiers.
      std::string sql = "CREATE TABLE " + table.name() + " (id TEXT";
      for (const auto& column : table.columns()) {
        sql += ", " + column.name + " " + std::string(engine::toString(column.type));
      }
      lease_.execute(sql + ")");
    }
  }

  void exec(const std::string& sql) { lease_.execute(sql); }

  // Maps every row like the engine's list reads: the first failing row fails the whole read.
  template <typename Row>
  std::vector<Row> readAll(const std::string& sql) {
    // The loop ends when nextMapped returns an empty optional, so a query without rows gives an
    // empty vector and no error. An exception from fromCursor leaves the loop before the return,
    // and the rows gathered until then are lost with it.
    return lease_.query(sql, {}, [](NativeStatementIterator& rows) {
      std::vector<Row> result;
      while (auto row = rows.nextMapped(&Row::fromCursor)) result.push_back(std::move(*row));
      return result;
    });
  }

  // The order of these members matters, as C++ initialises them in the order declared: the
  // connection opens a path inside the directory, and the lease is made from the connection. They
  // are destroyed in reverse, so the directory goes last.
  dz::testing::TempDir dir_;
  RawSqliteConnection connection_;
  NativeConnectionLease lease_;
};

// Most rows hold just an id, so every other column the queries select from them is NULL. The lot
// and the cart name more, because a NULL in a lot's location or remaining quantity, or in a cart's
// quantity, would fail the read instead of giving a default.
TEST_F(RowTypes, NullColumnsReadAsTheirDefaults) {
  exec("INSERT INTO commerce_products (id) VALUES ('p1')");
  exec("INSERT INTO commerce_customers (id) VALUES ('c1')");
  exec("INSERT INTO commerce_categories (id) VALUES ('k1')");
  exec("INSERT INTO commerce_pricing_tiers (id) VALUES ('t1')");
  exec("INSERT INTO commerce_routes (id) VALUES ('r1')");
  exec("INSERT INTO commerce_settings (id) VALUES ('s1')");
  exec("INSERT INTO commerce_locations (id) VALUES ('l1')");
  exec("INSERT INTO commerce_inventory_lots (id, product_id, location_id, qty_remaining) "
       "VALUES ('lot1', 'p1', 'l1', 4)");
  exec("INSERT INTO commerce_orders (id) VALUES ('o1')");
  exec("INSERT INTO commerce_payments (id) VALUES ('pay1')");
  exec("INSERT INTO carts (id, shop_id, product_id, qty) VALUES ('cart1', 'c1', 'p1', 2)");

  // A product without price or cache rows: price 0, no price id, no minimum price, stock 0,
  // and the reorder point 24 (not 0) for the NULL the query selects.
  const auto products = readAll<SyncedProduct>(kProductQuery);
  // Stops the test here if the read gave no row, since the lines below index the first one.
  ASSERT_EQ(products.size(), 1u);
  EXPECT_EQ(products[0].reorderPoint, 24);
  // Comparing with a row that sets just the id shows that the mapper's values for NULL are the
  // same as the struct's own member defaults, the reorder point 24 among them.
  EXPECT_EQ(products[0], SyncedProduct{.id = "p1"});
  EXPECT_EQ(products[0].priceId, "");
  EXPECT_EQ(products[0].price, 0);
  EXPECT_FALSE(products[0].minPrice.has_value());
  // This zero comes from the query, not from the mapper: SUM over no rows is NULL, and COALESCE
  // turns it into 0. The price has no COALESCE, so its 0 above is the mapper's default.
  EXPECT_EQ(products[0].stock, 0);

  EXPECT_THAT(readAll<SyncedCustomer>(kCustomersQuery), ElementsAre(SyncedCustomer{.id = "c1"}));
  EXPECT_THAT(readAll<SyncedCategory>(kCategoriesQuery),
              ElementsAre(SyncedCategory{.id = "k1"}));
  EXPECT_THAT(readAll<SyncedTier>(kTiersQuery), ElementsAre(SyncedTier{.id = "t1"}));
  EXPECT_THAT(readAll<SyncedRoute>(kRoutesQuery), ElementsAre(SyncedRoute{.id = "r1"}));

  // Both receipt switches are on when the row says nothing.
  const auto settings = readAll<SyncedSettings>(kSettingsQuery);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_TRUE(settings[0].showReceiptName);
  EXPECT_TRUE(settings[0].showReceiptLogo);
  EXPECT_EQ(settings[0], SyncedSettings{.id = "s1"});

  // A location with NULL flags is an active "store".
  EXPECT_THAT(readAll<SyncedLocation>(kLocationsQuery),
              ElementsAre(SyncedLocation{.id = "l1", .type = "store", .isActive = true}));
  EXPECT_THAT(readAll<InventoryLotRow>(kLotsQuery),
              ElementsAre(InventoryLotRow{.id = "lot1",
                                          .productId = "p1",
                                          .locationId = "l1",
                                          .unitCost = std::nullopt,
                                          .qtyRemaining = 4,
                                          .receivedAt = ""}));

  // An order without items: one row, unpaid, "confirmed", "van", every item field absent.
  const auto orders = readAll<OrderLineRow>(kOrdersQuery);
  ASSERT_EQ(orders.size(), 1u);
  const OrderLineRow& order = orders[0];
  EXPECT_EQ(order.orderId, "o1");
  EXPECT_EQ(order.customerId, "");
  EXPECT_EQ(order.status, "confirmed");
  EXPECT_EQ(order.fulfillmentMode, "van");
  EXPECT_FALSE(order.paid);
  EXPECT_FALSE(order.number.has_value());
  EXPECT_EQ(order.discount, 0);
  EXPECT_FALSE(order.supersedesOrderId.has_value());
  EXPECT_FALSE(order.deliveryDate.has_value());
  EXPECT_FALSE(order.loadedLocationId.has_value());
  EXPECT_EQ(order.note, "");
  // The absent product id tells an order without items from one with a line. The item's note
  // cannot do that, as it reads as empty text in both cases when the line has no note.
  EXPECT_FALSE(order.productId.has_value());
  EXPECT_FALSE(order.qty.has_value());
  EXPECT_FALSE(order.unitPrice.has_value());
  EXPECT_EQ(order.itemNote, "");

  const auto payments = readAll<PaymentSyncRow>(kPaymentsQuery);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].id, "pay1");
  EXPECT_EQ(payments[0].customerId, "");
  EXPECT_EQ(payments[0].amount, 0);
  // An absent number stays distinct from a payment numbered 0, whereas a NULL amount does read as
  // 0.
  EXPECT_FALSE(payments[0].number.has_value());
  EXPECT_FALSE(payments[0].orderId.has_value());

  const auto carts = readAll<CartRow>(kCartsQuery);
  ASSERT_EQ(carts.size(), 1u);
  EXPECT_EQ(carts[0].note, "");
  EXPECT_EQ(carts[0].qty, 2);
}

// Uses values that a mapper might be tempted to tidy, such as outer spaces, capitals, negative
// quantities and integers above 1 in yes-or-no columns, and expects them back unfolded and
// untrimmed.
TEST_F(RowTypes, StoredValuesAreCopiedAsRead) {
  exec("INSERT INTO commerce_products (id, name, brand, category_key, packaging, unit, abbr, "
       "barcode, image_path) VALUES ('p1', '  حليب ', 'B', 'dairy', '12x1L', 'L', 'حل', "
       "'6281', 'img/p1.jpg')");
  // The higher id is inserted first, so taking the first stored row would give 9.5. The lowest id,
  // pp1, must supply id, price and minimum together: 7.25 with no minimum, not the 8 of pp2.
  exec("INSERT INTO commerce_product_prices (id, product_id, price, min_price) VALUES "
       "('pp2', 'p1', 9.5, 8), ('pp1', 'p1', 7.25, NULL)");
  // Again the higher id comes first. The product takes its inventory id from i1 alone, but its
  // stock from both rows: 5 + (-2) = 3.
  exec("INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
       "('i2', 'p1', 'A', 5), ('i1', 'p1', 'B', -2)");
  exec("INSERT INTO commerce_settings (id, show_receipt_name, show_receipt_logo, "
       "rounding_increment, currency_decimals, company_name) VALUES ('s1', 0, 3, 0.05, 3, 'X')");
  exec("INSERT INTO commerce_locations (id, name, type, is_active, note) VALUES "
       "('l1', 'Van 1', 'van', 0, 'n')");
  exec("INSERT INTO commerce_orders (id, customer_id, order_date, status, paid, discount, "
       "number, supersedes_order_id, fulfillment_mode, delivery_date, loaded_location_id, note) "
       "VALUES ('o1', 'c1', '2026-03-01', 'Delivered', 2, 1.5, 42, 'o0', 'Delivery', "
       "'2026-03-04', 'l1', 'order note')");
  exec("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price, note) "
       "VALUES ('it1', 'o1', 'p1', -3, 2.5, 'line')");
  exec("INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method, note, "
       "number, order_id) VALUES ('pay1', 'c1', '2026-03-02', 12.75, 'cash', ' x ', 7, 'o1')");
  exec("INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
       "qty_remaining, received_at) VALUES ('lot1', 'p1', 'l1', 1.25, 0, '2026-01-01')");

  // The lowest-id price row, the lowest-id cache row, and stock summed over locations.
  SyncedProduct product{.id = "p1",
                        .name = "  حليب ",
                        .brand = "B",
                        .categoryKey = "dairy",
                        .pack = "12x1L",
                        .unit = "L",
                        .abbr = "حل",
                        .barcode = "6281",
                        .imagePath = "img/p1.jpg",
                        .priceId = "pp1",
                        .price = 7.25,
                        .inventoryId = "i1",
                        .minPrice = std::nullopt,
                        .stock = 3};
  // The expected product leaves the reorder point at its default of 24, because the query selects
  // a constant NULL for it.
  EXPECT_THAT(readAll<SyncedProduct>(kProductQuery), ElementsAre(product));

  const auto settings = readAll<SyncedSettings>(kSettingsQuery);
  ASSERT_EQ(settings.size(), 1u);
  EXPECT_FALSE(settings[0].showReceiptName);  // 0 is off
  EXPECT_TRUE(settings[0].showReceiptLogo);   // any other integer is on
  EXPECT_EQ(settings[0].roundingIncrement, 0.05);
  EXPECT_EQ(settings[0].currencyDecimals, 3);

  EXPECT_THAT(readAll<SyncedLocation>(kLocationsQuery),
              ElementsAre(SyncedLocation{"l1", "Van 1", "van", false, "n"}));
  EXPECT_THAT(readAll<InventoryLotRow>(kLotsQuery),
              ElementsAre(InventoryLotRow{"lot1", "p1", "l1", 1.25, 0, "2026-01-01"}));
  EXPECT_THAT(readAll<InventoryCacheRow>(kInventoryQuery),
              ElementsAre(InventoryCacheRow{"i1", "p1", "B", -2},
                          InventoryCacheRow{"i2", "p1", "A", 5}));

  // Status and mode texts are not folded; the store leaves interpreting them to its callers.
  const auto orders = readAll<OrderLineRow>(kOrdersQuery);
  ASSERT_EQ(orders.size(), 1u);
  EXPECT_EQ(orders[0].status, "Delivered");
  EXPECT_EQ(orders[0].fulfillmentMode, "Delivery");
  // The stored value is 2: as with the receipt switches, an integer other than 0 reads as true.
  EXPECT_TRUE(orders[0].paid);
  // An optional equals a plain value just when it holds that value, so these comparisons also
  // prove that the field is present.
  EXPECT_EQ(orders[0].number, 42);
  EXPECT_EQ(orders[0].discount, 1.5);
  EXPECT_EQ(orders[0].supersedesOrderId, "o0");
  EXPECT_EQ(orders[0].deliveryDate, "2026-03-04");
  EXPECT_EQ(orders[0].loadedLocationId, "l1");
  EXPECT_EQ(orders[0].note, "order note");
  EXPECT_EQ(orders[0].productId, "p1");
  EXPECT_EQ(orders[0].qty, -3);
  EXPECT_EQ(orders[0].unitPrice, 2.5);
  EXPECT_EQ(orders[0].itemNote, "line");

  const auto payments = readAll<PaymentSyncRow>(kPaymentsQuery);
  ASSERT_EQ(payments.size(), 1u);
  EXPECT_EQ(payments[0].date, "2026-03-02");
  EXPECT_EQ(payments[0].amount, 12.75);
  EXPECT_EQ(payments[0].method, "cash");
  EXPECT_EQ(payments[0].note, " x ");
  EXPECT_EQ(payments[0].number, 7);
  EXPECT_EQ(payments[0].orderId, "o1");
}

// A read expected to fail on a NULL in `column`.
struct RequiredColumnCase {
  // Printed with a failed check, to tell which entry of the table it came from.
  const char* what;
  std::vector<const char*> rows;  // inserts, usually a valid row before the one with the NULL
  // Gets the fixture as a parameter, since the read goes through its readAll. A lambda that takes
  // a RowTypes reference can call this because the fixture's members are public.
  std::function<void(RowTypes&)> read;
  // The name in the query's result, which may be an alias: a NULL id in the orders table is
  // reported as order_id.
  const char* column;
};

// Where a valid row comes with the bad one, the query's ORDER BY puts the valid row first, by
// name, id or descending date. The error therefore strikes after a row has already been mapped,
// which shows that no partial list is returned.
TEST_F(RowTypes, NullInARequiredColumnFailsTheWholeRead) {
  const std::vector<RequiredColumnCase> cases = {
      {"product id",
       {"INSERT INTO commerce_products (id, name) VALUES ('p1', 'a'), (NULL, 'b')"},
       [](RowTypes& t) { t.readAll<SyncedProduct>(kProductQuery); },
       "id"},
      {"customer id",
       {"INSERT INTO commerce_customers (id, name) VALUES ('c1', 'a'), (NULL, 'b')"},
       [](RowTypes& t) { t.readAll<SyncedCustomer>(kCustomersQuery); },
       "id"},
      {"settings id",
       {"INSERT INTO commerce_settings (id) VALUES (NULL)"},
       [](RowTypes& t) { t.readAll<SyncedSettings>(kSettingsQuery); },
       "id"},
      {"location id",
       {"INSERT INTO commerce_locations (id, name) VALUES ('l1', 'a'), (NULL, 'b')"},
       [](RowTypes& t) { t.readAll<SyncedLocation>(kLocationsQuery); },
       "id"},
      {"cache qty",
       {"INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES "
        "('i1', 'p', 'l', 1), ('i2', 'p', 'l', NULL)"},
       [](RowTypes& t) { t.readAll<InventoryCacheRow>(kInventoryQuery); },
       "qty"},
      {"lot location",
       {"INSERT INTO commerce_inventory_lots (id, product_id, location_id, qty_remaining) "
        "VALUES ('a', 'p', 'l', 1), ('b', 'p', NULL, 1)"},
       [](RowTypes& t) { t.readAll<InventoryLotRow>(kLotsQuery); },
       "location_id"},
      {"lot remaining quantity",
       {"INSERT INTO commerce_inventory_lots (id, product_id, location_id, qty_remaining) "
        "VALUES ('a0', 'p', 'l', NULL)"},
       [](RowTypes& t) { t.readAll<InventoryLotRow>(kLotsQuery); },
       "qty_remaining"},
      {"order id",
       {"INSERT INTO commerce_orders (id, order_date) VALUES ('o1', '2026-01-02'), "
        "(NULL, '2026-01-01')"},
       [](RowTypes& t) { t.readAll<OrderLineRow>(kOrdersQuery); },
       "order_id"},
      {"payment id",
       {"INSERT INTO commerce_payments (id, payment_date) VALUES ('a', '2026-01-02'), "
        "(NULL, '2026-01-01')"},
       [](RowTypes& t) { t.readAll<PaymentSyncRow>(kPaymentsQuery); },
       "id"},
      {"cart quantity",
       {"INSERT INTO carts (id, shop_id, product_id, qty) VALUES ('a', 's', 'p', NULL)"},
       [](RowTypes& t) { t.readAll<CartRow>(kCartsQuery); },
       "qty"},
  };
  for (const auto& c : cases) {
    // The cases share one database and nothing is deleted between them, so order counts for the
    // two lot cases. The second reads a, a0 and b, as text sorts 'a' before 'a0' before 'b', and
    // meets the NULL quantity of a0 before the NULL location left by the first case. An id sorting
    // after b would report location_id instead.
    for (const char* sql : c.rows) exec(sql);
    try {
      c.read(*this);
      // Reached when nothing was thrown. ADD_FAILURE does not end the test, so the remaining cases
      // still run.
      ADD_FAILURE() << c.what << ": the read returned rows";
    } catch (const SqlCursorError& error) {
      EXPECT_EQ(error.kind(), SqlCursorError::Kind::nullValueFound) << c.what;
      EXPECT_EQ(error.text(), c.column) << c.what;
    }
  }
}

// The row has an id, so the full customer query could map it, and a failure here comes from the
// column list alone.
TEST_F(RowTypes, AColumnMissingFromTheQueryFailsTheRead) {
  exec("INSERT INTO commerce_customers (id, name) VALUES ('c1', 'a')");
  struct Case {
    const char* sql;
    const char* column;
  };
  const Case cases[] = {
      {"SELECT name, area, address, phone, contact, pricing_tier_key, since, route_id "
       "FROM commerce_customers",
       "id"},
      // Columns that may be NULL must still be selected.
      {"SELECT id, name, area, address, phone, contact, pricing_tier_key, since "
       "FROM commerce_customers",
       "route_id"},
      // Names are exact: a differently cased alias is not the column.
      {"SELECT id AS ID, name, area, address, phone, contact, pricing_tier_key, since, route_id "
       "FROM commerce_customers",
       "id"},
  };
  for (const auto& c : cases) {
    try {
      readAll<SyncedCustomer>(c.sql);
      ADD_FAILURE() << c.sql;
    } catch (const SqlCursorError& error) {
      // The kind separates a column that is not in the result from one that is there but NULL. For
      // route_id the difference decides the outcome: NULL is accepted, as the defaults test shows,
      // but absence is an error.
      EXPECT_EQ(error.kind(), SqlCursorError::Kind::columnNotFound) << c.sql;
      EXPECT_EQ(error.text(), c.column) << c.sql;
    }
  }
}

TEST(RowTypesEquality, CompareAndHashByEveryFieldWithCanonicalText) {
  // "é" precomposed and as "e" + combining acute accent are the same text.
  const SyncedCustomer precomposed{.id = "c1", .name = "Caf\u00e9"};
  // The bytes differ, 5 in UTF-8 for the first name and 6 for this one, so a plain byte comparison
  // would call the two customers different.
  const SyncedCustomer decomposed{.id = "c1", .name = "Cafe\u0301"};
  EXPECT_EQ(precomposed, decomposed);
  // Equal rows must hash alike, or a hashed container could hold both spellings as separate keys.
  // The hash therefore has to follow the same canonical form as the comparison.
  EXPECT_EQ(std::hash<SyncedCustomer>()(precomposed), std::hash<SyncedCustomer>()(decomposed));
  SyncedCustomer otherRoute = precomposed;
  otherRoute.routeId = "r2";
  EXPECT_NE(precomposed, otherRoute);

  const SyncedProduct product{.id = "p1", .minPrice = 0.0};
  EXPECT_NE(product, SyncedProduct{.id = "p1"});  // a present minimum never equals an absent one
  // 0.0 and -0.0 compare equal but have different bit patterns, so a hash taken from the raw bits
  // would break the rule that equal rows hash alike.
  EXPECT_EQ(std::hash<SyncedProduct>()(product),
            std::hash<SyncedProduct>()(SyncedProduct{.id = "p1", .minPrice = -0.0}));

  // The two slices take 3 and 2, which add up to the line's quantity of 5.
  const SaleLinePlan plan{.movementId = "m",
                          .opId = "op",
                          .productId = "p",
                          .locationId = "l",
                          .qty = 5,
                          .orderId = "o",
                          .consumptions = {{"lot1", 3, 1.5}, {"lot2", 2, 0}}};
  SaleLinePlan reordered = plan;
  std::swap(reordered.consumptions[0], reordered.consumptions[1]);
  EXPECT_NE(plan, reordered);  // slices are ordered oldest first; order matters
  // Hashes are compared for equal plans alone. Unequal ones, such as the reordered plan, may share
  // a hash by chance, so no check demands that theirs differ.
  EXPECT_EQ(std::hash<SaleLinePlan>()(plan), std::hash<SaleLinePlan>()(SaleLinePlan(plan)));
}

}  // namespace
}  // namespace dz::store
