#pragma once
// The core's own tables, all named ks_...:
//   ks_crud(id INTEGER PRIMARY KEY AUTOINCREMENT, tx_id INTEGER, data TEXT), indexed on tx_id
//     (ks_crud_tx)
//       the upload queue: one row per queued local change, in queue order;
//   ks_buckets(name TEXT PRIMARY KEY NOT NULL, target_op INTEGER NOT NULL DEFAULT 0,
//              last_op INTEGER NOT NULL DEFAULT 0, priority INTEGER NOT NULL DEFAULT 3,
//              count_at_last INTEGER NOT NULL DEFAULT 0)
//       sync bookkeeping per bucket: the last op id applied, the bucket's priority and its
//       operation count at the last applied checkpoint. The row '$local' always exists: its
//       target_op is written by the upload side, its last_op is the largest write checkpoint an
//       applied checkpoint reflected;
//   ks_row_buckets(row_type TEXT, row_id TEXT, bucket TEXT, PRIMARY KEY(row_type, row_id,
//                  bucket)) WITHOUT ROWID
//       which buckets hold each downloaded row (a row stays while one of them does);
//   ks_updated_rows(row_type TEXT, row_id TEXT, PRIMARY KEY(row_type, row_id)) WITHOUT ROWID
//       the rows written locally since the last whole checkpoint was applied (crud_triggers.h);
//       that apply deletes those no bucket holds and empties the table;
//   ks_untyped(type TEXT, id TEXT, data TEXT, PRIMARY KEY(type, id)) WITHOUT ROWID
//       downloaded rows whose type the installed schema does not declare as a synced table;
//   ks_stream_subscriptions(name TEXT, parameters TEXT, expires_at INTEGER, priority INTEGER,
//                           last_synced_at INTEGER, PRIMARY KEY(name, parameters))
//       the application's explicit stream subscriptions (stream_subscriptions.h);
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
