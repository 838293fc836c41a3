#pragma once
// The core's own tables, all named ks_...:
//   ks_crud(id INTEGER PRIMARY KEY AUTOINCREMENT, tx_id INTEGER, data TEXT)
//       the upload queue: one row per queued local change, in queue order;
//   ks_buckets(name TEXT PRIMARY KEY NOT NULL, target_op INTEGER NOT NULL DEFAULT 0)
//       sync bookkeeping per bucket; the row '$local' always exists, its target_op written by
//       the upload side;
//   ks_sync_status(priority INTEGER PRIMARY KEY NOT NULL, last_synced_at INTEGER NOT NULL)
//       the completed syncs per priority, last_synced_at in whole seconds since 1970 (UTC);
//   ks_kv(key TEXT PRIMARY KEY NOT NULL, value)
//       single values: "client_id" (this database's client id) and "schema" (the schema JSON last
//       installed).
//
// Functions run on the connection they are given, inside the caller's statement.
#include <optional>
#include <string>

#include <sqlite3.h>

namespace dz::core {

// Creates the tables that are missing, the '$local' bucket and the client id; keeps every
// existing row. Throws CoreError.
void createCoreTables(sqlite3* db);

// The stored client id. Throws CoreError when darireru_init() has not run on the database.
std::string clientId(sqlite3* db);

// The schema JSON stored by the last schema replacement, or nothing.
std::optional<std::string> storedSchema(sqlite3* db);

// Stores `json` as the installed schema.
void storeSchema(sqlite3* db, const std::string& json);

}  // namespace dz::core
