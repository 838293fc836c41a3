/*
 * Checks the flags and reads the stored schema first, then does all the deleting in one savepoint:
 * application rows with queueing suspended, then the core's own bookkeeping, then a fresh client
 * id. The schema decides which application tables are visited, so tables it does not declare are
 * left alone.
 */
#include "sqlite_core/clear.h"

#include <string>

#include "sqlite_core/connection_state.h"
#include "sqlite_core/core_error.h"
#include "sqlite_core/core_tables.h"
#include "sqlite_core/queueing_suspended.h"
#include "sqlite_core/schema_definition.h"
#include "sqlite_core/sql.h"
#include "sqlite_core/sync_core.h"
#include "sqlite_core/uuid.h"

namespace dz::core {
namespace {

void deleteRows(sqlite3* db, const TableDefinition& table) {
  // A table of an earlier schema may have been dropped by the application since.
  if (!queryText(db, "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
                 table.localName())) {
    return;
  }
  execute(db, "DELETE FROM " + quoteIdentifier(table.localName()));
}

}  // namespace

void clearSyncData(sqlite3* db, ConnectionState& state, std::int64_t flags) {
  if (flags < 0 || flags > (kClearLocalOnlyTables | kKeepSyncedRows)) {
    throw CoreError("darireru_clear: unknown flags " + std::to_string(flags) +
                    " (expected 0 to 3)");
  }
  clientId(db);  // fails clearly when darireru_init() has not run
  const std::optional<std::string> schemaJson = storedSchema(db);
  // With no schema stored the loop below visits no table, but the bookkeeping is still wiped.
  const SchemaDefinition schema = schemaJson ? parseSchema(*schemaJson) : SchemaDefinition{};

  inSavepoint(db, "ks_clear", [&] {
    {
      // Keeps the row deletions from being queued as local changes for upload; the inner block
      // limits this to the application's tables.
      QueueingSuspended suspended(state);
      for (const TableDefinition& table : schema.tables) {
        // Flags 0 clears synced tables only, 1 clears both kinds, 2 clears neither, 3 local-only
        // tables only.
        const bool clears =
            table.localOnly ? (flags & kClearLocalOnlyTables) != 0 : (flags & kKeepSyncedRows) == 0;
        if (clears) deleteRows(db, table);
      }
    }
    execute(db,
            "DELETE FROM ks_crud;"
            "DELETE FROM ks_buckets;"
            "INSERT INTO ks_buckets(name, target_op) VALUES ('$local', 0);"
            "DELETE FROM ks_sync_status;"
            "DELETE FROM ks_row_buckets;"
            "DELETE FROM ks_updated_rows;");
    if ((flags & kKeepSyncedRows) == 0) execute(db, "DELETE FROM ks_untyped");
    // REPLACE overwrites the existing id, where createCoreTables() uses IGNORE to keep it.
    Statement newClientId(db, "INSERT OR REPLACE INTO ks_kv(key, value) VALUES ('client_id', ?)");
    newClientId.bindText(1, randomUuid());
    newClientId.step();
  });
}

}  // namespace dz::core
