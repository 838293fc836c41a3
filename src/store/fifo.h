#pragma once
// First-in-first-out planning over lots, and the two read-only views of the inventory cache the
// screens rely on: stock per product and location, and whether one location can serve a whole
// cart. Pure functions over values: they touch no database and are safe from any thread.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "store/inventory_sale_error.h"
#include "store/stock_records.h"

namespace dz::store {

// The slices that take up to `qty` units of `productId` at `locationId` from `lots`, walking the
// lots in the order given (callers pass them oldest first) and skipping lots of another product
// or location and lots without units. Each slice takes min(lot remaining, still needed) and
// carries the lot's unit cost (0 when it has none, absent when it cannot be read). When the lots
// hold fewer than `qty`, the slices cover what they hold (none without a matching lot). A
// quantity below 1 gives no slices.
std::vector<LotConsumptionSlice> takeFromLots(const std::string& productId,
                                              const std::string& locationId, std::int64_t qty,
                                              const std::vector<InventoryLotRow>& lots);

// The slices that take `qty` units of `productId` at `locationId` from `lots`, walking the lots
// in the order given (callers pass them oldest first) and skipping lots of another product or
// location and lots without units. Each slice takes min(lot remaining, still needed) and carries
// the lot's unit cost (0 when it has none, absent when it cannot be read). A quantity below 1
// gives no slices.
// Throws InventorySaleError::insufficientStock(productId, locationId, need = qty, have = what
// the matching lots hold in total) when they hold fewer than `qty`; nothing partial is returned.
std::vector<LotConsumptionSlice> planLotConsumption(const std::string& productId,
                                                    const std::string& locationId, std::int64_t qty,
                                                    const std::vector<InventoryLotRow>& lots);

// Stock per product: the cache rows of each (product, location) pair are summed first, then
// pairs whose sum is not positive are dropped; `totalQty` adds up the locations kept. A product
// with no positive location is absent.
std::map<std::string, ProductAvailability> computeAvailability(
    const std::vector<InventoryCacheRow>& rows);

// True when `locationId` holds, according to computeAvailability(rows), at least the wanted
// quantity of every cart line with a quantity of 1 or more. Lines below 1 are ignored, so a
// cart without such lines is covered by any location.
bool locationCoversCart(const std::string& locationId,
                        const std::map<std::string, std::int64_t>& cart,
                        const std::vector<InventoryCacheRow>& rows);

}  // namespace dz::store
