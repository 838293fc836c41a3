#pragma once
// Product writes, as bodies of the caller's write transaction: saving a product with its one
// price row, and deleting a product with its price and inventory-cache rows. Fields are bound as
// given. Each throws the engine's error (or the store's, below), which ends the caller's
// transaction so that none of its statements stays applied. Same thread rules as the
// transaction.
#include <string>

#include "engine/db/transaction.h"
#include "store/synced_rows.h"

namespace dz::store {

// Saves `product`, bound to the store's stock location `locationId`:
// 1. inserts the product row when `isNew`, else updates every catalogue field of the row whose
//    id is `product.id` (image_path is never written here);
// 2. sets the price of the product's lowest-id price row to `product.price` and deletes its
//    other price rows, or inserts a price row with a new id when it has none (min_price is not
//    written);
// 3. throws CommerceStoreError::missingBoundLocation when `locationId` is empty;
// 4. leaves at most one inventory-cache row of the product at `locationId`: the lowest-id one,
//    which takes over the quantities of the others, so the product's stock is unchanged. A
//    product without a cache row there gets none.
void saveProduct(engine::Transaction& transaction, const SyncedProduct& product, bool isNew,
                 const std::string& locationId);

// Deletes the product's inventory-cache rows, then its price rows, then the product row. Lots,
// movements, order items and carts that name it stay.
void deleteProduct(engine::Transaction& transaction, const std::string& productId);

}  // namespace dz::store
