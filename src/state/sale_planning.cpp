/*
 * Turns order lines into sale plans by taking slices from a list of open lots. A stored order's
 * items go through in turn: each gets its source location, is planned against a shared working
 * copy, and has its slices subtracted there before the next is planned. A shortage shows only as
 * slices that add up to less than the line's quantity.
 */
#include "state/sale_planning.h"

#include <chrono>

#include "model/identifiers.h"
#include "store/fifo.h"

namespace dz::state {

store::SaleLinePlan planLineSale(const std::vector<store::InventoryLotRow>& lots,
                                 const std::string& productId, const std::string& locationId,
                                 std::int64_t qty, const std::string& orderId) {
  const auto now = std::chrono::system_clock::now();
  store::SaleLinePlan plan;
  plan.movementId = model::uuidV7String(now);
  plan.opId = model::uuidV7String(now);
  plan.productId = productId;
  plan.locationId = locationId;
  plan.qty = qty;
  plan.orderId = orderId;
  plan.consumptions = store::takeFromLots(productId, locationId, qty, lots);
  return plan;
}

store::SaleLinePlan planLineSaleConsuming(std::vector<store::InventoryLotRow>& workingLots,
                                          const std::string& productId,
                                          const std::string& locationId, std::int64_t qty,
                                          const std::string& orderId) {
  store::SaleLinePlan plan = planLineSale(workingLots, productId, locationId, qty, orderId);
  // The slices follow the walk order of the lots, so one pass takes each out of its lot.
  auto slice = plan.consumptions.begin();
  for (auto lot = workingLots.begin(); lot != workingLots.end() && slice != plan.consumptions.end();
       ++lot) {
    // A lot that gave nothing is passed over while the current slice waits for its own lot.
    if (lot->id != slice->lotId) continue;
    // With lots of 3 and 5 and a quantity of 4, the slices 3 and 1 leave 0 and 4.
    lot->qtyRemaining -= slice->qty;
    ++slice;
  }
  return plan;
}

std::string storedOrderItemSource(const model::Order& order, const std::string& productId,
                                  const store::ProductLocations& saleSources,
                                  const store::ProductLocations& lineSources) {
  if (order.loadedLocationId && !order.loadedLocationId->empty()) return *order.loadedLocationId;
  // A recorded sale source wins even when it is empty, and planStoredOrderLines then gives no plan
  // instead of trying lineSources.
  if (auto sold = saleSources.find(productId); sold != saleSources.end()) return sold->second;
  if (auto chosen = lineSources.find(productId); chosen != lineSources.end()) return chosen->second;
  return {};
}

// `lots` is taken by value, so the subtractions made between items never reach the caller's list.
std::optional<std::vector<store::SaleLinePlan>> planStoredOrderLines(
    const model::Order& order, const store::ProductLocations& saleSources,
    const store::ProductLocations& lineSources, std::vector<store::InventoryLotRow> lots) {
  std::vector<store::SaleLinePlan> plans;
  plans.reserve(order.items.size());
  for (const model::OrderItem& item : order.items) {
    const std::string source =
        storedOrderItemSource(order, item.productId, saleSources, lineSources);
    if (source.empty()) return std::nullopt;
    plans.push_back(planLineSaleConsuming(lots, item.productId, source, item.qty, order.id));
  }
  return plans;
}

}  // namespace dz::state
