#pragma once
// Rewriting a placed order: its lines, discount and note, with its stock consumption planned
// again for the new lines.
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "store/write_inputs.h"

namespace dz::store {

// Rewrites order `orderId` inside the caller's write transaction:
// - the stock the order consumed goes back (reverseOrderSale); only an order that had consumed
//   some is planned again (planOrderSale of `items` from the sources its lines used before), so
//   an order holding no stock (a draft, a confirmed delivery order) still holds none;
// - discount and note are replaced; `edited` becomes 0 while the order's create still waits
//   untouched in the upload queue and 1 otherwise; lifecycle_op becomes NULL;
// - the items are replaced by `items`, in order, each with a new id;
// - each product's line source is its earlier source; without one, and only for an order that
//   consumed nothing, the location holding the most of the product among those holding the
//   line's quantity, else the location of the earlier source whose product id sorts first (an
//   inventory lookup that fails leaves the line without a source; nothing else is skipped);
// - the new plan is applied with the order's created-by.
// The order's status is neither checked nor changed. Throws the engine's error or
// InventorySaleError::insufficientStock; the caller must then roll back, which leaves the order,
// its items, its sources, the stock and the upload queue as they were.
void editOrder(engine::Transaction& transaction, const std::string& orderId,
               const std::vector<OrderItemWrite>& items, double discount, const std::string& note);

}  // namespace dz::store
