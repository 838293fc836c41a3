/*
 * Declares the tables of the local database to the sync engine and hands them out as one shared,
 * unchanging schema. Two small helpers fix whether a table stays on the device or is synced, and
 * makeSchema uses them to append the tables in a fixed order. The public function runs that
 * builder on first use and returns the same object from then on. Table and column names are plain
 * strings that the SQL in other code must match exactly.
 */
#include "store/local_schema.h"

#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace dz::store {
namespace {

using engine::Column;
using engine::Index;
using engine::Table;

// Writes to a local-only table are not queued for upload, so device-only data must be declared
// through this helper.
Table localTable(std::string name, std::vector<Column> columns, std::vector<Index> indexes = {}) {
  return Table(std::move(name), std::move(columns), std::move(indexes), /*localOnly=*/true);
}

// Local writes to these tables enter the upload queue, so a table moved between the two helpers
// changes what reaches the server.
Table syncedTable(std::string name, std::vector<Column> columns,
                  std::vector<Index> indexes = {}) {
  return Table(std::move(name), std::move(columns), std::move(indexes), /*localOnly=*/false);
}

// The order of the calls is the order in which the engine receives the tables, and the schema test
// pins it, so a new table needs its place in that list too. Columns come in three types only:
// yes/no values such as paid are integers, and dates are text.
engine::Schema makeSchema() {
  using C = Column;
  // The engine's schema takes ordinary and raw tables in one list, hence the variant; only
  // ordinary ones are added here.
  std::vector<std::variant<Table, engine::RawTable>> tables;
  // Saved carts: one row per customer and product line.
  tables.emplace_back(localTable(
      "carts", {C::text("shop_id"), C::text("product_id"), C::integer("qty"), C::text("note")},
      {Index::ascending("carts_shop", "shop_id")}));
  // The earlier device-only ledger, read once by the ledger migration.
  tables.emplace_back(localTable("orders",
                                 {C::text("number"), C::text("shop_id"), C::text("date"),
                                  C::text("status"), C::integer("paid"), C::integer("pending")},
                                 {Index::ascending("orders_shop", "shop_id")}));
  // order_id holds the id of a row in orders, but nothing here enforces it, so a line can outlive
  // its order; whoever deletes an order must delete its lines as well. The index serves that
  // lookup by order.
  tables.emplace_back(
      localTable("order_lines", {C::text("order_id"), C::text("sku"), C::integer("qty")},
                 {Index::ascending("order_lines_order", "order_id")}));
  tables.emplace_back(localTable(
      "payments",
      {C::text("number"), C::text("shop_id"), C::text("date"), C::real("amount"),
       C::text("method"), C::text("note"), C::integer("pending")},
      {Index::ascending("payments_shop", "shop_id")}));
  // One-time flags and counters, one row per key.
  tables.emplace_back(localTable("_meta", {C::text("key"), C::text("value")}));
  // Operations the platform rejected, kept for the sync panel.
  tables.emplace_back(localTable(
      "commerce_upload_deadletter",
      {C::text("op_id"), C::text("table_name"), C::text("entity_id"), C::text("reason"),
       C::integer("http_status"), C::text("payload"), C::text("created_at")}));
  // Catalogue.
  tables.emplace_back(syncedTable(
      "commerce_categories", {C::text("key"), C::text("name"), C::text("parent_key"),
                              C::real("color_l"), C::real("color_c"), C::real("color_h")}));
  // Nothing here makes sku unique or required. Code that looks products up by it has to handle
  // NULL, empty and repeated values, as the ledger migration does by skipping the first two and
  // keeping the first product of a repeated SKU.
  tables.emplace_back(syncedTable(
      "commerce_products",
      {C::text("sku"), C::text("name"), C::text("brand"), C::text("category_key"),
       C::text("packaging"), C::text("unit"), C::text("abbr"), C::text("barcode"),
       C::text("image_path")},
      {Index::ascending("commerce_products_cat", "category_key")}));
  // A product may have several price rows or none, so a reader must choose one; the ledger
  // migration takes the one with the smallest id. The index on product_id supports that lookup per
  // product.
  tables.emplace_back(syncedTable(
      "commerce_product_prices",
      {C::text("product_id"), C::real("price"), C::real("min_price")},
      {Index::ascending("commerce_prices_product", "product_id")}));
  // Stock: the per-location cache, locations, FIFO lots, movements and lot consumptions.
  tables.emplace_back(syncedTable(
      "commerce_inventory", {C::text("product_id"), C::text("location_id"), C::integer("qty")},
      {Index::ascending("commerce_inventory_product", "product_id"),
       Index::ascending("commerce_inventory_location", "location_id")}));
  // is_active is a yes/no value held as an integer. No index is declared, so a search by anything
  // but the id reads the whole table.
  tables.emplace_back(syncedTable("commerce_locations", {C::text("name"), C::text("type"),
                                                         C::integer("is_active"),
                                                         C::text("note")}));
  // The index starts with product_id, so it helps a search by product or by product and location,
  // but not one by location alone. Swapping the two columns would reverse that.
  tables.emplace_back(syncedTable(
      "commerce_inventory_lots",
      {C::text("product_id"), C::text("location_id"), C::text("source_supplier_id"),
       C::real("unit_cost"), C::integer("qty_received"), C::integer("qty_remaining"),
       C::text("received_at"), C::text("source_movement_id"), C::text("op_id")},
      {Index::ascending("commerce_lots_product_loc",
                        std::vector<std::string>{"product_id", "location_id"})}));
  // Both location columns can be NULL, like every column declared here. Only product_id is
  // indexed, so a search by ref_id or op_id scans the table.
  tables.emplace_back(syncedTable(
      "commerce_inventory_movements",
      {C::text("type"), C::text("product_id"), C::text("from_location_id"),
       C::text("to_location_id"), C::integer("qty"), C::text("ref_type"), C::text("ref_id"),
       C::text("op_id"), C::text("created_by"), C::text("created_at")},
      {Index::ascending("commerce_movements_product", "product_id")}));
  // Each row ties a movement to a lot with a quantity and a unit cost of its own, so one movement
  // can draw on several lots. The index finds the rows of one movement.
  tables.emplace_back(syncedTable(
      "commerce_inventory_lot_consumptions",
      {C::text("movement_id"), C::text("lot_id"), C::integer("qty"), C::real("unit_cost")},
      {Index::ascending("commerce_consumptions_movement", "movement_id")}));
  // Customers and what they are grouped by.
  tables.emplace_back(syncedTable("commerce_pricing_tiers", {C::text("key"), C::text("name"),
                                                             C::text("note"), C::real("adj")}));
  // A single declared column is enough, because the engine adds the id that route_id in the
  // customers table can refer to.
  tables.emplace_back(syncedTable("commerce_routes", {C::text("name")}));
  // The colour is stored as three separate real columns, the same layout as in the categories
  // table.
  tables.emplace_back(syncedTable(
      "commerce_customers",
      {C::text("name"), C::text("area"), C::text("address"), C::text("phone"),
       C::text("contact"), C::text("pricing_tier_key"), C::text("since"), C::text("route_id"),
       C::text("assigned_agent_id"), C::real("color_l"), C::real("color_c"), C::real("color_h")},
      {Index::ascending("commerce_customers_route", "route_id")}));
  // Orders, their items and the chosen stock location of each line.
  tables.emplace_back(syncedTable(
      "commerce_orders",
      {C::text("customer_id"), C::text("order_date"), C::text("status"), C::integer("paid"),
       C::real("discount"), C::integer("number"), C::text("created_by"), C::text("created_at"),
       C::text("supersedes_order_id"), C::text("fulfillment_mode"), C::text("delivery_date"),
       C::text("loaded_location_id"), C::text("note"), C::integer("edited"),
       C::text("lifecycle_op"), C::text("manifest_op")},
      {Index::ascending("commerce_orders_customer", "customer_id")}));
  // The price is stored on the line itself, so a later change in the price table does not alter an
  // existing order. The quantity column is named quantity here but qty in the legacy lines, so
  // queries cannot be shared between them.
  tables.emplace_back(syncedTable(
      "commerce_order_items",
      {C::text("order_id"), C::text("product_id"), C::integer("quantity"),
       C::real("unit_price"), C::text("note")},
      {Index::ascending("commerce_order_items_order", "order_id")}));
  // Local although it belongs to synced orders: the chosen location is kept per order and product
  // on this device and is not uploaded from here.
  tables.emplace_back(localTable(
      "order_line_sources", {C::text("order_id"), C::text("product_id"), C::text("location_id")},
      {Index::ascending("order_line_sources_order", "order_id")}));
  // The discount the rep gave on each order placed or edited here, apart from the rounding
  // remainder that the order's stored discount also holds; a write-off's record also keeps the
  // net and total it left (null otherwise).
  tables.emplace_back(localTable("order_rep_discounts",
                                 {C::text("order_id"), C::real("discount"),
                                  C::real("write_off_net"), C::real("write_off_total")},
                                 {Index::ascending("order_rep_discounts_order", "order_id")}));
  // Payments and the single store settings row.
  tables.emplace_back(syncedTable(
      "commerce_payments",
      {C::text("customer_id"), C::text("payment_date"), C::real("amount"), C::text("method"),
       C::text("note"), C::text("created_by"), C::integer("number"), C::text("order_id")},
      {Index::ascending("commerce_payments_customer", "customer_id")}));
  // The single-row rule is not enforced by the declaration; the code that reads and writes the
  // settings has to keep it. The two show_receipt columns are yes/no integers.
  tables.emplace_back(syncedTable(
      "commerce_settings",
      {C::text("company_name"), C::text("logo_path"), C::text("contact_email"),
       C::text("contact_phone"), C::text("business_address"), C::text("tax_number"),
       C::text("default_locale"), C::text("default_currency"), C::text("timezone"),
       C::text("receipt_footer"), C::integer("show_receipt_name"),
       C::integer("show_receipt_logo"), C::text("order_number_format"),
       C::text("payment_number_format"), C::real("rounding_increment"),
       C::text("rounding_mode"), C::integer("currency_decimals")}));
  // Moving the list avoids copying every table; it must not be used after this line.
  return engine::Schema(std::move(tables));
}

}  // namespace

// The reference stays valid until the program ends, so callers may keep it or references to the
// tables inside it. Should makeSchema throw, the static remains uninitialised and the next call
// tries again.
const engine::Schema& buildSyncSchema() {
  // A function-local static: built once, thread-safe, never rebuilt.
  static const engine::Schema schema = makeSchema();
  return schema;
}

}  // namespace dz::store
