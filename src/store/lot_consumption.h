#pragma once
// Drawing units out of FIFO lots (`commerce_inventory_lots`) inside the caller's write
// transaction, shared by sales and stock transfers. A lot's remaining quantity is never driven
// below zero. Same thread rules as the transaction.
#include <string>
#include <vector>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"
#include "store/stock_records.h"

namespace dz::store {

// The open lots (remaining above 0) of `productId` at `locationId`, oldest first: by
// received_at, then id.
std::vector<InventoryLotRow> openLots(engine::ConnectionContext& context,
                                      const std::string& productId, const std::string& locationId);

// Records that movement `movementId` takes `slice` from its lot: reads the lot's remaining
// quantity, inserts the consumption row (new id, the slice's quantity and unit cost), lowers the
// lot with a guarded update and reads it again. Throws
// InventorySaleError::insufficientStock(productId, locationId, need = slice quantity,
// have = remaining before) when the lot (missing counts as 0) holds less than the slice, before
// anything is written, or when the remaining quantity afterwards is not exactly the old value
// less the slice.
void consumeLotSlice(engine::Transaction& transaction, const std::string& movementId,
                     const std::string& productId, const std::string& locationId,
                     const LotConsumptionSlice& slice);

}  // namespace dz::store
