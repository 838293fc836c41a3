#include "sqlite_core/core_tables.h"

#include "sqlite_core/core_error.h"
#include "sqlite_core/sql.h"
#include "sqlite_core/uuid.h"

namespace dz::core {

void createCoreTables(sqlite3* db) {
  execute(db,
          "CREATE TABLE IF NOT EXISTS ks_crud("
          "id INTEGER PRIMARY KEY AUTOINCREMENT, tx_id INTEGER, data TEXT);"
          "CREATE TABLE IF NOT EXISTS ks_buckets("
          "name TEXT PRIMARY KEY NOT NULL, target_op INTEGER NOT NULL DEFAULT 0);"
          "CREATE TABLE IF NOT EXISTS ks_sync_status("
          "priority INTEGER PRIMARY KEY NOT NULL, last_synced_at INTEGER NOT NULL);"
          "CREATE TABLE IF NOT EXISTS ks_kv(key TEXT PRIMARY KEY NOT NULL, value);"
          "INSERT OR IGNORE INTO ks_buckets(name, target_op) VALUES ('$local', 0);");
  Statement insertClientId(db, "INSERT OR IGNORE INTO ks_kv(key, value) VALUES ('client_id', ?)");
  insertClientId.bindText(1, randomUuid());
  insertClientId.step();
}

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

std::optional<std::string> storedSchema(sqlite3* db) {
  return queryText(db, "SELECT value FROM ks_kv WHERE key = ?", "schema");
}

void storeSchema(sqlite3* db, const std::string& json) {
  Statement store(db, "INSERT OR REPLACE INTO ks_kv(key, value) VALUES ('schema', ?)");
  store.bindText(1, json);
  store.step();
}

}  // namespace dz::core
