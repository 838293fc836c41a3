/*
 * Turns an order's lines into sale plans and writes such plans to the stock tables. planOrderSale
 * picks a source location for a line, reads that location's open lots and cuts slices from them.
 * The SaleLinePlan values it returns carry all that applySalePlan needs besides the creator.
 * Location choice sums commerce_inventory rows while slices come from lots, so the two figures can
 * differ for one place.
 */
#include "store/sale_plan.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "model/identifiers.h"
#include "store/fifo.h"
#include "store/inventory_cache.h"
#include "store/inventory_sale_error.h"
#include "store/lot_consumption.h"

namespace dz::store {
namespace {

// The location holding the largest total among those holding at least `qty`.
std::optional<std::string> bestCoveringLocation(engine::Transaction& transaction,
                                                const std::string& productId, std::int64_t qty) {
  // The result is an optional within an optional: the outer is empty when no location reaches the
  // quantity, the inner when the chosen row's location is NULL. With totals of 2, 7 and 9 and a
  // quantity of 5, HAVING keeps 7 and 9, and the ordering picks 9.
  const auto location = transaction.getOptional(
      "SELECT location_id FROM commerce_inventory\n"
      "WHERE product_id = ? GROUP BY location_id\n"
      "HAVING SUM(qty) >= ? ORDER BY SUM(qty) DESC LIMIT 1",
      {productId, qty},
      [](const engine::SqlCursor& c) { return c.getStringOptional("location_id"); });
  // Rows without a location cannot be sold from.
  return location ? *location : std::nullopt;
}

// The location of the earlier source whose product id sorts first; none when it is empty.
std::optional<std::string> fallbackLocation(const ProductLocations& earlierSources) {
  std::vector<std::pair<std::string, std::string>> pairs(earlierSources.begin(),
                                                         earlierSources.end());
  sortPairsByKey(pairs);
  // Just the first pair counts: {a: "", b: "mid"} gives no fallback, although b names a location.
  if (pairs.empty() || pairs.front().second.empty()) return std::nullopt;
  return pairs.front().second;
}

std::string chooseSource(engine::Transaction& transaction, const OrderItemWrite& line,
                         const ProductLocations& earlierSources,
                         const std::optional<std::string>& fallback) {
  const auto earlier = earlierSources.find(line.productId);
  // A recorded source may be empty text (a NULL location reads so), hence finding the product is
  // not enough.
  const bool hasEarlier = earlier != earlierSources.end() && !earlier->second.empty();
  if (hasEarlier && inventoryTotal(transaction, line.productId, earlier->second) >= line.qty) {
    return earlier->second;
  }
  if (auto best = bestCoveringLocation(transaction, line.productId, line.qty)) return *best;
  if (hasEarlier) return earlier->second;
  if (fallback) return *fallback;
  // An entry that gets this far has an empty location, so the error's location is empty either
  // way.
  throw InventorySaleError::insufficientStock(
      line.productId, earlier != earlierSources.end() ? earlier->second : std::string(), line.qty,
      0);
}

}  // namespace

void applySalePlan(engine::Transaction& transaction, const std::vector<SaleLinePlan>& plans,
                   const std::string& createdBy) {
  for (const SaleLinePlan& plan : plans) {
    transaction.execute(
        "INSERT INTO commerce_inventory_movements\n"
        "    (id, type, product_id, from_location_id, qty, ref_type, ref_id, op_id, created_by)\n"
        "VALUES (?, 'sale', ?, ?, ?, 'order', ?, ?, ?)",
        {plan.movementId, plan.productId, plan.locationId, plan.qty, plan.orderId, plan.opId,
         createdBy});
    // Slices may add up to less than plan.qty, so the cache decrement below uses plan.qty and not
    // their sum.
    for (const LotConsumptionSlice& slice : plan.consumptions) {
      consumeLotSlice(transaction, plan.movementId, plan.productId, plan.locationId, slice);
    }
    decrementInventoryForSale(transaction, plan.productId, plan.locationId, plan.qty);
  }
}

std::vector<SaleLinePlan> planOrderSale(engine::Transaction& transaction,
                                        const std::vector<OrderItemWrite>& lines,
                                        const std::string& orderId,
                                        const ProductLocations& earlierSources) {
  const auto fallback = fallbackLocation(earlierSources);
  std::vector<SaleLinePlan> plans;
  for (const OrderItemWrite& line : lines) {
    // Skipped lines make the result shorter than `lines`, so plans cannot be matched to lines by
    // index.
    if (line.qty < 1) continue;
    const std::string source = chooseSource(transaction, line, earlierSources, fallback);
    const auto lots = openLots(transaction, line.productId, source);

    // Lots that hold less than the line give what they hold; the cache decrement of the
    // full quantity records the rest.
    std::int64_t held = 0;
    for (const InventoryLotRow& lot : lots) held += lot.qtyRemaining;
    // For a line of 12 and lots holding 2, min(2, 12) asks for slices of 2, while plan.qty stays
    // 12.
    auto slices = planLotConsumption(line.productId, source, std::min(held, line.qty), lots);

    SaleLinePlan plan;
    plan.movementId = model::uuidV7String();
    plan.opId = model::uuidV7String();
    plan.productId = line.productId;
    plan.locationId = source;
    plan.qty = line.qty;
    plan.orderId = orderId;
    plan.consumptions = std::move(slices);
    plans.push_back(std::move(plan));
  }
  return plans;
}

}  // namespace dz::store
