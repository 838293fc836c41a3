#pragma once
// The local schema: the 23 tables of the application's database as declared to the sync engine.
// Eight of them stay on this device (carts, the legacy ledger, one-time flags, rejected uploads,
// per-line stock sources and the rep's own order discounts); the other fifteen are kept in step
// with the server. Every table
// gets the engine's implicit TEXT primary key `id`; none declares it.
#include "engine/db/schema.h"

namespace dz::store {

// The application's schema, in the order the engine receives its tables. Built on first use
// and shared by every later call; never rebuilt or changed. Safe to call from any thread.
const engine::Schema& buildSyncSchema();

}  // namespace dz::store
