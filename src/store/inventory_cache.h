#pragma once
// The inventory cache (`commerce_inventory`) as the stock writes change it. Several rows of one
// product and location add up to its stock there, and a row may be negative.
//
// Every operation runs its statements on the context it is given, which for the writes must be
// the caller's write transaction: a thrown error leaves earlier statements in that transaction
// for the caller's rollback. Engine failures pass through unchanged. Same thread rules as the
// context.
#include <cstdint>
#include <string>

#include "engine/db/connection_context.h"
#include "engine/db/transaction.h"

namespace dz::store {

// The summed quantity of `productId` at `locationId`; 0 without rows.
std::int64_t inventoryTotal(engine::ConnectionContext& context, const std::string& productId,
                            const std::string& locationId);

// Takes the `qty` units of a sale out of the cache. Positive rows are drawn down in id order
// (never below zero); what they cannot cover is charged to the first row by id, which may go
// negative, or to a new row of −remaining when the pair has none. Throws
// InventorySaleError::insufficientStock(need = qty, have = total before) when the total
// afterwards is not exactly the total before minus `qty`.
void decrementInventoryForSale(engine::Transaction& transaction, const std::string& productId,
                               const std::string& locationId, std::int64_t qty);

// Takes `qty` units out of the cache for a transfer, never charging a row below zero. Throws
// InventorySaleError::insufficientStock(need = qty, have = total before) when the pair holds
// fewer than `qty` or the total afterwards is not the total before minus `qty`.
void decrementInventory(engine::Transaction& transaction, const std::string& productId,
                        const std::string& locationId, std::int64_t qty);

// Adds `qty` units to the first row of the pair by id, or inserts a row of `qty` when the pair
// has none. Throws InventorySaleError::insufficientStock(need = qty, have = total before) when
// the total afterwards is not the total before plus `qty`.
void incrementInventory(engine::Transaction& transaction, const std::string& productId,
                        const std::string& locationId, std::int64_t qty);

}  // namespace dz::store
