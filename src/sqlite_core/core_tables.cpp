/*
 * Creates and upgrades the core's tables and gives access to the two single values in ks_kv, the
 * client id and the schema JSON. Creation can be repeated on an existing file: tables and rows
 * already there are kept, and missing bucket columns are added afterwards. The client id is
 * written last, and clientId() treats its absence as a database that was never initialized.
 */
#include "sqlite_core/core_tables.h"

#include "sqlite_core/core_error.h"
#include "sqlite_core/sql.h"
#include "sqlite_core/uuid.h"

namespace dz::core {
namespace {

// Files made before buckets kept their download positions lack these columns.
void addBucketColumns(sqlite3* db) {
  // Each column needs its default: SQLite refuses to add a NOT NULL column without a non-null one.
  // Existing buckets take these values, so an old row ends up with priority 3.
  constexpr const char* kColumns[][2] = {{"last_op", "INTEGER NOT NULL DEFAULT 0"},
                                         {"priority", "INTEGER NOT NULL DEFAULT 3"},
                                         {"count_at_last", "INTEGER NOT NULL DEFAULT 0"}};
  for (const auto& [name, definition] : kColumns) {
    // ALTER TABLE ADD COLUMN has no IF NOT EXISTS and fails on a duplicate name, so each column is
    // looked up first. A file that has only some of them gets just the rest.
    Statement present(db, "SELECT 1 FROM pragma_table_info('ks_buckets') WHERE name = ?");
    present.bindText(1, name);
    if (!present.step()) {
      execute(db, std::string("ALTER TABLE ks_buckets ADD COLUMN ") + name + " " + definition);
    }
  }
}

void createCoreTablesIn(sqlite3* db) {
  // ks_buckets is created here with its first two columns only, so new and old files take the same
  // path through addBucketColumns(). The '$local' insert names just those two, which works with
  // either set of columns.
  execute(db,
          "CREATE TABLE IF NOT EXISTS ks_crud("
          "id INTEGER PRIMARY KEY AUTOINCREMENT, tx_id INTEGER, data TEXT);"
          // The upload reads the queue a transaction at a time, and counting the queue walks
          // this index rather than every entry's JSON.
          "CREATE INDEX IF NOT EXISTS ks_crud_tx ON ks_crud(tx_id);"
          "CREATE TABLE IF NOT EXISTS ks_buckets("
          "name TEXT PRIMARY KEY NOT NULL, target_op INTEGER NOT NULL DEFAULT 0);"
          "CREATE TABLE IF NOT EXISTS ks_sync_status("
          "priority INTEGER PRIMARY KEY NOT NULL, last_synced_at INTEGER NOT NULL);"
          "CREATE TABLE IF NOT EXISTS ks_kv(key TEXT PRIMARY KEY NOT NULL, value);"
          "CREATE TABLE IF NOT EXISTS ks_row_buckets(row_type TEXT NOT NULL, row_id TEXT NOT NULL, "
          "bucket TEXT NOT NULL, PRIMARY KEY(row_type, row_id, bucket)) WITHOUT ROWID;"
          "CREATE TABLE IF NOT EXISTS ks_updated_rows(row_type TEXT NOT NULL, "
          "row_id TEXT NOT NULL, PRIMARY KEY(row_type, row_id)) WITHOUT ROWID;"
          "CREATE TABLE IF NOT EXISTS ks_untyped(type TEXT NOT NULL, id TEXT NOT NULL, data TEXT, "
          "PRIMARY KEY(type, id)) WITHOUT ROWID;"
          "CREATE TABLE IF NOT EXISTS ks_stream_subscriptions(name TEXT NOT NULL, "
          "parameters TEXT NOT NULL, expires_at INTEGER, priority INTEGER, last_synced_at INTEGER, "
          "PRIMARY KEY(name, parameters));"
          "INSERT OR IGNORE INTO ks_buckets(name, target_op) VALUES ('$local', 0);");
  addBucketColumns(db);
  // On a later run a new UUID is generated but ignored, because the key already exists; the
  // database keeps its first id until clearSyncData() replaces it.
  Statement insertClientId(db, "INSERT OR IGNORE INTO ks_kv(key, value) VALUES ('client_id', ?)");
  insertClientId.bindText(1, randomUuid());
  insertClientId.step();
}

}  // namespace

void createCoreTables(sqlite3* db) {
  // One transaction for all of it: each statement alone would commit (and sync the file) on
  // its own, a dozen times for a new file.
  inSavepoint(db, "ks_init", [db] { createCoreTablesIn(db); });
}

// An uninitialized database shows up in two ways: the query fails, for instance because ks_kv does
// not exist, or it runs and finds no row. Both give the same leading message, and the first also
// keeps SQLite's text and result code.
std::string clientId(sqlite3* db) {
  std::optional<std::string> id;
  try {
    id = queryText(db, "SELECT value FROM ks_kv WHERE key = ?", "client_id");
  } catch (const CoreError& e) {
    throw CoreError("darireru_init() has not run on this database (" + std::string(e.what()) + ")",
                    e.resultCode());
  }
  if (!id) throw CoreError("darireru_init() has not run on this database (no client id)");
  return *id;
}

// Unlike clientId(), takes a missing row as a normal answer: the core tables can exist before a
// schema has been installed. A missing ks_kv table still throws.
std::optional<std::string> storedSchema(sqlite3* db) {
  return queryText(db, "SELECT value FROM ks_kv WHERE key = ?", "schema");
}

// The key is the primary key, so REPLACE leaves a single schema row, whether or not one was stored
// before.
void storeSchema(sqlite3* db, const std::string& json) {
  Statement store(db, "INSERT OR REPLACE INTO ks_kv(key, value) VALUES ('schema', ?)");
  store.bindText(1, json);
  store.step();
}

}  // namespace dz::core
