/*
 * Plans which lots serve a quantity and sums inventory cache rows into stock per product and
 * location. The planner that throws on shortage builds on the one that returns partial cover, and
 * the cart check builds on the availability sums, so the rule for which lots or rows count sits in
 * one place for each pair. Results are returned by value and the inputs stay unchanged.
 */
#include "store/fifo.h"

#include <algorithm>

namespace dz::store {

std::vector<LotConsumptionSlice> takeFromLots(const std::string& productId,
                                              const std::string& locationId, std::int64_t qty,
                                              const std::vector<InventoryLotRow>& lots) {
  std::vector<LotConsumptionSlice> slices;
  std::int64_t remaining = qty;
  for (const InventoryLotRow& lot : lots) {
    if (remaining < 1) break;
    if (lot.productId != productId || lot.locationId != locationId || lot.qtyRemaining < 1) {
      continue;
    }
    // With lots of 3 and 5 and a quantity of 6, the first pass takes 3 and leaves 3 to find, and
    // the second takes 3 of the 5.
    const std::int64_t take = std::min(lot.qtyRemaining, remaining);
    slices.push_back({lot.id, take,
                      lot.unreadable ? std::nullopt : std::optional(lot.unitCost.value_or(0))});
    remaining -= take;
  }
  return slices;
}

std::vector<LotConsumptionSlice> planLotConsumption(const std::string& productId,
                                                    const std::string& locationId, std::int64_t qty,
                                                    const std::vector<InventoryLotRow>& lots) {
  auto slices = takeFromLots(productId, locationId, qty, lots);
  std::int64_t held = 0;
  for (const LotConsumptionSlice& slice : slices) held += slice.qty;
  // A shortfall means every matching lot was drained, so the sum of the slices equals all that
  // those lots hold and can be reported as the amount held.
  if (qty >= 1 && held < qty) {
    throw InventorySaleError::insufficientStock(productId, locationId, qty, held);
  }
  return slices;
}

std::map<std::string, ProductAvailability> computeAvailability(
    const std::vector<InventoryCacheRow>& rows) {
  // A negative row offsets the positive rows of its own pair, so the pairs are summed before
  // anything is dropped.
  std::map<std::string, std::map<std::string, std::int64_t>> sums;
  for (const InventoryCacheRow& row : rows) sums[row.productId][row.locationId] += row.qty;

  std::map<std::string, ProductAvailability> availability;
  for (auto& [productId, byLocation] : sums) {
    std::erase_if(byLocation, [](const auto& entry) { return entry.second < 1; });
    if (byLocation.empty()) continue;
    ProductAvailability product;
    // The total must be added up before the map is moved into the product, which may leave the
    // source empty.
    for (const auto& [locationId, qty] : byLocation) product.totalQty += qty;
    product.byLocation = std::move(byLocation);
    availability.emplace(productId, std::move(product));
  }
  return availability;
}

bool locationCoversCart(const std::string& locationId,
                        const std::map<std::string, std::int64_t>& cart,
                        const std::vector<InventoryCacheRow>& rows) {
  const auto availability = computeAvailability(rows);
  for (const auto& [productId, wanted] : cart) {
    if (wanted < 1) continue;
    const auto product = availability.find(productId);
    if (product == availability.end()) return false;
    const auto held = product->second.byLocation.find(locationId);
    // Pairs that sum below 1 were dropped earlier, so a missing location means no usable stock
    // there.
    if (held == product->second.byLocation.end() || held->second < wanted) return false;
  }
  return true;
}

}  // namespace dz::store
