#pragma once
// Installs a schema JSON on a database: every declared table exists under its local name with
// `id TEXT PRIMARY KEY NOT NULL` and its declared columns, carries exactly its declared indexes,
// and, when it is synced, the triggers that queue its local changes (crud_triggers.h).
//
// Replacing is idempotent and keeps data: an existing table keeps its rows and gains the columns
// it lacks (columns no longer declared stay in place, no longer queued); a table dropped from the
// schema keeps its rows but loses its indexes and triggers, so its writes are no longer queued.
// Downloaded rows kept in ks_untyped whose type the new schema declares as a synced table move
// into that table, without being queued (downloaded_rows.h).
// All of it happens inside one savepoint: a failure leaves the database as it was.
#include <string_view>

#include <sqlite3.h>

namespace dz::core {

class ConnectionState;

// Throws CoreError for an invalid schema (schema_definition.h), before darireru_init() has run,
// or for a failing statement, for example a declared table whose name is taken by a view.
void replaceSchema(sqlite3* db, ConnectionState& state, std::string_view json);

}  // namespace dz::core
