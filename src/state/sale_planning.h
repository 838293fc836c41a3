#pragma once
// Sale planning on the device: which FIFO lots an order line takes from, worked out from the app
// state's mirror of the open lots before the order is written. The store applies the plan
// inside its write transaction and checks every lot again, so a plan is advice: a shortage is
// never refused here (the line keeps its full quantity and carries slices for what the lots
// hold), and the store's guarded decrement fails the write when the lots cannot cover it.
//
// Pure functions over values (plus the clock for the new ids); safe from any thread. The app
// state calls them on the main executor with its mirrors.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/domain_types.h"
#include "store/sale_sources.h"
#include "store/stock_records.h"

namespace dz::state {

// The plan of one line: two new UUIDv7 ids (movement, operation), the full quantity, and slices
// taken from `lots` oldest first at `locationId` (walked in mirror order: product, location,
// received time, lot id). A quantity below 1 gives no slices. `lots` is not changed, so two
// plans of the same product and location made from one mirror take from the same lots.
store::SaleLinePlan planLineSale(const std::vector<store::InventoryLotRow>& lots,
                                 const std::string& productId, const std::string& locationId,
                                 std::int64_t qty, const std::string& orderId);

// The same, and then takes the slices out of `workingLots`, so the next line planned against
// the same copy sees what this one left.
store::SaleLinePlan planLineSaleConsuming(std::vector<store::InventoryLotRow>& workingLots,
                                          const std::string& productId,
                                          const std::string& locationId, std::int64_t qty,
                                          const std::string& orderId);

// The stock source of an item of a stored order: the order's van when it was loaded on one
// (non-empty `loadedLocationId`), else where its earlier sale movements took the product from,
// else the source recorded when it was placed, else "".
std::string storedOrderItemSource(const model::Order& order, const std::string& productId,
                                  const store::ProductLocations& saleSources,
                                  const store::ProductLocations& lineSources);

// One plan line per item of a stored order, in item order, all against one working copy of
// `lots`: two items of one product never both count on the same units. An order without items
// gives an empty list; nullopt when an item has no source (no partial plan).
std::optional<std::vector<store::SaleLinePlan>> planStoredOrderLines(
    const model::Order& order, const store::ProductLocations& saleSources,
    const store::ProductLocations& lineSources, std::vector<store::InventoryLotRow> lots);

}  // namespace dz::state
