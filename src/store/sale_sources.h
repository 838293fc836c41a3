#pragma once
// Where an order's lines took, or are to take, their stock from: the source locations recorded
// by the order's sale movements and by its `order_line_sources` rows, and the merged view that
// planning starts from. Reads only; they run on any context (a read lease outside a write, or
// the caller's transaction inside one) and fail only with the engine's errors.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/db/connection_context.h"

namespace dz::store {

// Product id → location id.
using ProductLocations = std::map<std::string, std::string>;

// Product → source location of the order's "sale" movements; a later row overwrites an earlier
// one for the same product, and a NULL location reads as "".
ProductLocations readOrderSaleSources(engine::ConnectionContext& context,
                                      const std::string& orderId);

// Product → location of the order's `order_line_sources` rows, built the same way.
ProductLocations readOrderLineSources(engine::ConnectionContext& context,
                                      const std::string& orderId);

// The sale movements' sources, completed by each line source whose location is not empty and
// whose product the movements do not name: what was actually sold from wins over the choice.
ProductLocations earlierSaleSources(engine::ConnectionContext& context, const std::string& orderId);

// Sorts (key, value) pairs by key in ascending text order, keeping pairs with equal keys in
// their order.
void sortPairsByKey(std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace dz::store
