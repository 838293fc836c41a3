/*
 * Reads where an order's products were or will be taken from, and merges the two records. Both
 * public readers pass their own query to readSources, which turns the rows into a map from product
 * to location. earlierSaleSources starts from the movements' map and lets the line rows fill in
 * only products it does not contain.
 */
#include "store/sale_sources.h"

#include <algorithm>

namespace dz::store {
namespace {

// `locationColumn` must be a column that `sql` selects beside product_id, and `orderId` is bound
// to the query's single placeholder.
ProductLocations readSources(engine::ConnectionContext& context, const std::string& sql,
                             const char* locationColumn, const std::string& orderId) {
  const auto rows = context.getAll(sql, {orderId}, [locationColumn](const engine::SqlCursor& c) {
    return std::pair(c.getString("product_id"),
                     c.getStringOptional(locationColumn).value_or(std::string()));
  });
  ProductLocations sources;
  // Assignment lets the last row win: (p, van) followed by (p, shop) leaves p at shop.
  for (const auto& [productId, locationId] : rows) sources[productId] = locationId;
  return sources;
}

}  // namespace

ProductLocations readOrderSaleSources(engine::ConnectionContext& context,
                                      const std::string& orderId) {
  return readSources(context,
                     "SELECT product_id, from_location_id FROM commerce_inventory_movements\n"
                     "WHERE ref_type = 'order' AND ref_id = ? AND type = 'sale'",
                     "from_location_id", orderId);
}

ProductLocations readOrderLineSources(engine::ConnectionContext& context,
                                      const std::string& orderId) {
  return readSources(context,
                     "SELECT product_id, location_id FROM order_line_sources WHERE order_id = ?",
                     "location_id", orderId);
}

ProductLocations earlierSaleSources(engine::ConnectionContext& context,
                                    const std::string& orderId) {
  ProductLocations sources = readOrderSaleSources(context, orderId);
  for (const auto& [productId, locationId] : readOrderLineSources(context, orderId)) {
    // try_emplace does nothing when the product is already a key, even one whose location is empty
    // text.
    if (!locationId.empty()) sources.try_emplace(productId, locationId);
  }
  return sources;
}

void sortPairsByKey(std::vector<std::pair<std::string, std::string>>& pairs) {
  std::stable_sort(pairs.begin(), pairs.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
}

}  // namespace dz::store
