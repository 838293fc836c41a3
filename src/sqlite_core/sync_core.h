#pragma once
// The sync core: a SQLite extension, linked into the program, that keeps a database ready for
// offline sync. Registered once as an automatic extension, it equips every connection opened
// afterwards with the SQL functions below. It sits below the engine and knows nothing of it.
//
// SQL functions (errors fail the calling statement with the message given):
//   darireru_rs_version()          -> the core's version text (kCoreVersion).
//   darireru_init()                -> NULL. Creates the core's tables when missing (keeping their
//                                     rows): ks_crud, ks_buckets with its '$local' row,
//                                     ks_sync_status and ks_kv (layout in core_tables.h), and the
//                                     client id.
//   darireru_replace_schema(json)  -> NULL. Installs the schema JSON: declared tables become real
//                                     tables under their names (the "view_name" when given), with
//                                     `id TEXT PRIMARY KEY NOT NULL`, their columns and indexes;
//                                     synced tables get triggers that queue every local change in
//                                     ks_crud within the changing transaction (entry JSON in
//                                     crud_triggers.h). Idempotent; keeps all rows
//                                     (schema_replacement.h). Tables declare at most 63 columns.
//   darireru_update_hooks('install') -> NULL. Starts recording, on this connection, the tables
//                                     its writes change.
//   darireru_update_hooks('get')   -> a JSON array of the names of the tables changed since the
//                                     previous 'get' (synced, local-only and ks_crud alike; also
//                                     after a DELETE without WHERE), sorted; forgets them.
//   darireru_offline_sync_status() -> the status JSON with no sync running (offline_status.h).
//   darireru_clear(flags)          -> NULL. Empties the upload queue and the sync state and gives
//                                     the database a new client id; flag bits:
//                                       1 (kClearLocalOnlyTables): also delete the rows of the
//                                         local-only tables (the logout wipe passes 1);
//                                       2 (kKeepSyncedRows): keep the rows of the synced tables,
//                                         so the screens keep their data until the next sync
//                                         replaces it.
//                                     Without bit 2 the synced tables are emptied. The deletions
//                                     are not queued (clear.h).
//   darireru_control(op, payload)  -> a JSON array of instructions. The sync state machine of the
//                                     connection: the engine hands it every sync event (start,
//                                     the stream's lines, connection changes, finished uploads,
//                                     refreshed credentials, subscriptions, stop) and carries out
//                                     the answer; the server's rows are applied without being
//                                     queued. Operations and answers in sync_control.h, the
//                                     lines and the request body in sync_line_protocol.h.
//   darireru_client_id()           -> the client id text (a random UUID made by darireru_init).
//   darireru_queue_writes(flag)    -> NULL. flag 0: later writes of the current write
//                                     transaction are not queued (the sync client applies the
//                                     server's rows under it); flag 1: queued again. The switch
//                                     belongs to this connection and ends with the transaction;
//                                     outside a write transaction (BEGIN IMMEDIATE) it fails.
//   darireru_keep_local_row(type, id)
//                                  -> NULL. The row `id` of synced table `type`, written on this
//                                     device, stays on it although no bucket holds it: the next
//                                     whole checkpoint does not remove it, as it removes the
//                                     other local rows the server did not take. For a write the
//                                     server refused, which the user must still see. A later
//                                     local write of the row makes it removable again.
//   uuid()                         -> a new random UUID text (version 4, lower case).
//   ks_entry_value(x)              -> x as the queueing triggers put it into entry JSON: a REAL
//                                     as its exact JSON number (entry_value.h), anything else
//                                     unchanged.
//   ks_changed_object(name, value, other, ...)
//                                  -> the JSON object of the names whose value IS NOT the other
//                                     value, with the values as entry JSON writes them
//                                     (entry_value.h); the update triggers' changed columns.
//
// Queue ids: all ks_crud rows queued by one transaction share one tx_id, larger than every tx_id
// before it on the database file; rows of one transaction have consecutive ids. Entry values are
// written by SQLite's json_object, except REALs, which ks_entry_value() writes as the shortest
// decimal that reads back as the same double (entry_value.h).
//
// Names beginning with ks_ are the core's: its tables, indexes (ks_index_<table>_<index>) and
// triggers (ks_crud_...). A schema may not declare a table with such a name; the sync client
// keeps its own state in further ks_ tables.
//
// The core owns each connection's commit, rollback and update hooks and its authorizer.
//
// Thread-safety: registerAutoExtension() may be called from any thread. The SQL functions keep
// per-connection state that SQLite only touches under the connection's own serialisation.
#include <cstdint>
#include <string_view>

#include <sqlite3.h>

extern "C" {

// The extension's entry point, as SQLite calls it for each new connection once registered.
// Returns SQLITE_OK, or an SQLite error code with *errorMessage set (sqlite3_malloc'ed).
int sqlite3_darireru_init(sqlite3* db, char** errorMessage, const sqlite3_api_routines* api);
}

namespace dz::core {

inline constexpr std::string_view kCoreVersion = "0.1.0";

// darireru_clear flag bits.
inline constexpr std::int64_t kClearLocalOnlyTables = 1;
inline constexpr std::int64_t kKeepSyncedRows = 2;

// The message of the engine's error when registerAutoExtension() fails; the error carries the
// returned code and sqlite3_errstr of it.
inline constexpr std::string_view kRegistrationFailedMessage =
    "Could not load Darireru SQLite core extension";

// Registers sqlite3_darireru_init with sqlite3_auto_extension, so that every connection opened
// afterwards in this process carries the core. Registering again does nothing (SQLite keeps one
// entry per entry point), and a failed registration may simply be retried. Returns SQLITE_OK or
// SQLite's error code.
int registerAutoExtension() noexcept;

}  // namespace dz::core
