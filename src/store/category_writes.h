#pragma once
// Category writes, as bodies of the caller's write transaction. Fields are bound as given. Each
// throws the engine's error, which ends the caller's transaction. Same thread rules as the
// transaction.
#include <string>

#include "engine/db/transaction.h"
#include "store/synced_rows.h"

namespace dz::store {

// Inserts `category` with its id, key, name and colour; parent_key is left NULL.
void insertCategory(engine::Transaction& transaction, const SyncedCategory& category);

// Overwrites the name and colour of the category whose id is `category.id`; the key never
// changes. An unknown id changes nothing.
void updateCategory(engine::Transaction& transaction, const SyncedCategory& category);

// Deletes category `categoryId`. Products that use its key are not touched: the application
// refuses to delete a category in use before it calls this. An unknown id changes nothing.
void deleteCategory(engine::Transaction& transaction, const std::string& categoryId);

}  // namespace dz::store
