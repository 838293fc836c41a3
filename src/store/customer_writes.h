#pragma once
// Customer writes, as bodies of the caller's write transaction. Fields are bound as given: the
// store neither validates, trims nor defaults them (the editors do), and an empty field is
// stored as empty text, not NULL. Each throws the engine's error, which ends the caller's
// transaction. Same thread rules as the transaction.
#include <string>

#include "engine/db/transaction.h"
#include "store/synced_rows.h"

namespace dz::store {

// Inserts `customer` with its id. The agent and colour columns are left NULL.
void insertCustomer(engine::Transaction& transaction, const SyncedCustomer& customer);

// Overwrites every field but the id of the customer whose id is `customer.id`; an unknown id
// changes nothing.
void updateCustomer(engine::Transaction& transaction, const SyncedCustomer& customer);

// Deletes customer `customerId`; its orders, payments and carts stay. An unknown id changes
// nothing.
void deleteCustomer(engine::Transaction& transaction, const std::string& customerId);

}  // namespace dz::store
