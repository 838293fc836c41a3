/*
 * Holds the SQL text of the reference data queries. Each statement is a plain constant that its
 * user pairs with a row mapper, so the selected columns and aliases have to keep fitting that
 * mapper. Lists meant for display are sorted by name, the lots by age within a product and
 * location.
 */
#include "store/catalogue_queries.h"

namespace dz::store {

const char* const kCustomersSql =
    "SELECT id, name, area, address, phone, contact, pricing_tier_key, since, route_id\n"
    "FROM commerce_customers ORDER BY name";

// The three price subqueries use the same filter, order and limit, so id, price and minimum price
// come from one row: with price rows a (10) and b (12), the product gets a and 10. Changing the
// order in one of them would mix rows. Without a price row they give NULL. Stock is a sum instead,
// so cache rows of 3 and 5 give 8, and COALESCE turns the NULL sum of no rows into 0.
const char* const kProductsSql =
    "SELECT p.id, p.name, p.brand, p.category_key, p.packaging AS pack, p.unit, p.abbr, "
    "p.barcode, p.image_path,\n"
    "       (SELECT pp.id    FROM commerce_product_prices pp WHERE pp.product_id = p.id "
    "ORDER BY pp.id LIMIT 1) AS price_id,\n"
    "       (SELECT pp.price FROM commerce_product_prices pp WHERE pp.product_id = p.id "
    "ORDER BY pp.id LIMIT 1) AS price,\n"
    "       (SELECT pp.min_price FROM commerce_product_prices pp WHERE pp.product_id = p.id "
    "ORDER BY pp.id LIMIT 1) AS min_price,\n"
    "       (SELECT i.id FROM commerce_inventory i WHERE i.product_id = p.id ORDER BY i.id "
    "LIMIT 1) AS inv_id,\n"
    "       (SELECT COALESCE(SUM(i.qty), 0) FROM commerce_inventory i WHERE i.product_id = p.id) "
    "AS stock,\n"
    "       NULL AS reorder_point\n"
    "FROM commerce_products p\n"
    "ORDER BY p.name";

const char* const kInventorySql = "SELECT id, product_id, location_id, qty FROM commerce_inventory";

const char* const kLocationsSql =
    "SELECT id, name, type, is_active, note FROM commerce_locations ORDER BY name";

// Lots that are used up are left out. The id at the end settles lots received at the same time, so
// their order does not change from one run to the next.
const char* const kLotsSql =
    "SELECT id, product_id, location_id, unit_cost, qty_remaining, received_at\n"
    "FROM commerce_inventory_lots\n"
    "WHERE qty_remaining > 0\n"
    "ORDER BY product_id, location_id, received_at, id";

const char* const kCategoriesSql =
    "SELECT id, key, name, color_l, color_c, color_h FROM commerce_categories ORDER BY name";

const char* const kPricingTiersSql =
    "SELECT id, key, name FROM commerce_pricing_tiers ORDER BY name";

const char* const kRoutesSql = "SELECT id, name FROM commerce_routes ORDER BY name";

// LIMIT 1 keeps the result to a single row, or to none while the table is empty.
const char* const kSettingsSql =
    "SELECT id, company_name, logo_path, contact_email, contact_phone,\n"
    "       business_address, tax_number, default_locale, default_currency,\n"
    "       timezone, receipt_footer, show_receipt_name, show_receipt_logo,\n"
    "       order_number_format, payment_number_format,\n"
    "       rounding_increment, rounding_mode, currency_decimals\n"
    "FROM commerce_settings LIMIT 1";

}  // namespace dz::store
