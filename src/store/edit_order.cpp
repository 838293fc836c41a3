#include "store/edit_order.h"

#include <cstdint>
#include <optional>

#include "engine/db/darireru_error.h"
#include "store/pending_create.h"
#include "store/place_order.h"
#include "store/sale_plan.h"
#include "store/sale_reversal.h"
#include "store/sale_sources.h"

namespace dz::store {
namespace {

// The location of the earlier source whose product id sorts first (the map is ordered by
// product id); none when there is none or it is empty.
std::optional<std::string> firstEarlierLocation(const ProductLocations& earlier) {
  if (earlier.empty() || earlier.begin()->second.empty()) return std::nullopt;
  return earlier.begin()->second;
}

// Where the line of a draft (an order holding no stock) is to be taken from when it has no
// earlier source: the location holding the most among those holding the whole quantity, the
// fallback when none does. A location found without an id gives none, and so does a lookup
// that fails: the line source is only a suggestion, and the order is written without it.
std::optional<std::string> suggestedLocation(engine::Transaction& transaction,
                                             const OrderItemWrite& item,
                                             const std::optional<std::string>& fallback) {
  std::optional<std::optional<std::string>> found;
  try {
    found = transaction.getOptional(
        "SELECT location_id FROM commerce_inventory\n"
        "WHERE product_id = ? GROUP BY location_id\n"
        "HAVING SUM(qty) >= ? ORDER BY SUM(qty) DESC LIMIT 1",
        {item.productId, item.qty},
        [](const engine::SqlCursor& c) { return c.getStringOptional("location_id"); });
  } catch (const engine::DarireruError&) {
    return std::nullopt;
  }
  if (!found) return fallback;
  if (!*found || (*found)->empty()) return std::nullopt;
  return **found;
}

}  // namespace

void editOrder(engine::Transaction& transaction, const std::string& orderId,
               const std::vector<OrderItemWrite>& items, double discount, const std::string& note) {
  const bool pending = isPendingCreate(transaction, orderId);
  // Read before the reversal removes the sale movements it is partly built from.
  const ProductLocations earlier = earlierSaleSources(transaction, orderId);
  const auto reversed = reverseOrderSale(transaction, orderId);
  const bool heldStock = !reversed.empty();
  const std::vector<SaleLinePlan> plan =
      heldStock ? planOrderSale(transaction, items, orderId, earlier) : std::vector<SaleLinePlan>{};

  transaction.execute(
      "UPDATE commerce_orders SET discount = ?, note = ?, edited = ?, lifecycle_op = NULL WHERE "
      "id = ?",
      {discount, note, std::int64_t{pending ? 0 : 1}, orderId});
  transaction.execute("DELETE FROM commerce_order_items WHERE order_id = ?", {orderId});
  insertOrderItems(transaction, orderId, items);

  const std::optional<std::string> fallback = firstEarlierLocation(earlier);
  ProductLocations sources;
  for (const OrderItemWrite& item : items) {
    std::optional<std::string> location;
    const auto known = earlier.find(item.productId);
    if (known != earlier.end() && !known->second.empty()) {
      location = known->second;
    } else if (!heldStock) {
      location = suggestedLocation(transaction, item, fallback);
    }
    // A re-planned line without an earlier source records its location on its sale movement.
    if (location) sources[item.productId] = *location;
  }
  rewriteOrderLineSources(transaction, orderId, sources);

  const auto createdBy = transaction.getOptional(
      "SELECT created_by FROM commerce_orders WHERE id = ?", {orderId},
      [](const engine::SqlCursor& c) { return c.getStringOptional("created_by"); });
  applySalePlan(transaction, plan, createdBy && *createdBy ? **createdBy : std::string());
}

}  // namespace dz::store
