#pragma once
// Giving back what an order's sale took, so that the order can be cancelled or planned again.
#include <string>
#include <vector>

#include "engine/db/transaction.h"

namespace dz::store {

// Undoes every "sale" movement of `orderId` inside the caller's write transaction: each
// consumption's units go back to its lot (a lot that no longer exists is passed over), the
// consumptions are deleted, the movement's full quantity goes back to the first inventory-cache
// row of its product and source (or to a new row holding it when there is none, so returned
// units never vanish from the cache), and the movements are deleted. Returns the ids of the
// movements removed, in the order read; empty, with nothing changed, when the order has none.
// Fails only with the engine's errors.
std::vector<std::string> reverseOrderSale(engine::Transaction& transaction,
                                          const std::string& orderId);

// True when `orderId` has a "sale" movement, that is, holds stock that reverseOrderSale would
// give back. A read; fails only with the engine's errors.
bool holdsSaleStock(engine::Transaction& transaction, const std::string& orderId);

}  // namespace dz::store
