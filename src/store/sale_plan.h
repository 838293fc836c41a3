#pragma once
// Sale plans: the "sale" movements of an order's lines with the FIFO lot slices each draws on.
// Both operations run inside the caller's write transaction and never open or end one; on a
// thrown error the caller rolls the transaction back, so nothing of a plan survives. Same
// thread rules as the transaction.
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "store/sale_sources.h"
#include "store/stock_records.h"
#include "store/write_inputs.h"

namespace dz::store {

// Writes each plan in order: its "sale" movement (the line's full quantity, `createdBy`), one
// consumption per slice with a guarded lot decrement, and the inventory-cache decrement of the
// full quantity, which may leave the cache negative where the lots could not cover the line.
// An empty list writes nothing. Throws InventorySaleError::insufficientStock when a lot holds
// less than its slice (need = slice quantity, have = the lot's remaining) or the cache total
// does not move by exactly the plan's quantity (need = plan quantity, have = the old total).
void applySalePlan(engine::Transaction& transaction, const std::vector<SaleLinePlan>& plans,
                   const std::string& createdBy);

// Plans the sale of `lines` for order `orderId`, one plan per line with a quantity of at least
// 1, in line order, each with two new ids (movement, then operation). A line's source is, in
// order of preference: its earlier source when that holds the whole quantity; the location
// holding the most among those that hold it all; its earlier source anyway; the location of the
// earlier source whose product id sorts first. The slices are cut FIFO from the source's open
// lots, covering only what they hold when they hold less. Writes nothing. Throws
// InventorySaleError::insufficientStock(product, earlier source or "", need = quantity,
// have = 0) when no source can be chosen.
std::vector<SaleLinePlan> planOrderSale(engine::Transaction& transaction,
                                        const std::vector<OrderItemWrite>& lines,
                                        const std::string& orderId,
                                        const ProductLocations& earlierSources);

}  // namespace dz::store
