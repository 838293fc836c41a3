#pragma once
// The front door of the local database: makeDatabase() puts a database object together with its
// connection pool and registers it in the registry of database groups, without opening
// anything: the first operation opens the connections and initialises the database.
//
// Thread-safe: the factories may be called from any thread.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/db/connection_pool.h"
#include "engine/db/darireru_database.h"
#include "engine/db/schema.h"
#include "engine/log/logger.h"
#include "platform/app_paths.h"

namespace dz::engine {

// The file name of a database whose caller names none.
inline constexpr std::string_view kDefaultDatabaseFilename = "darireru.db";

// A database over the file `dbFilename` in databaseDirectory(paths), registered in the shared
// registry under that name (a second instance on the same name logs a warning and shares the
// first one's SyncCoordinator). The name ":memory:" makes a private in-memory database with a
// registry of its own, so it never meets another instance. `initialStatements` run first on
// every new connection. Never throws except for want of memory: a file location that cannot be
// used fails the first operation.
std::shared_ptr<DarireruDatabaseProtocol> makeDatabase(
    Schema schema, std::string dbFilename, std::shared_ptr<LoggerProtocol> logger,
    std::vector<std::string> initialStatements = {},
    platform::AppPaths paths = platform::AppPaths());

// A database over a pool the caller made, registered in the shared registry under
// `identifier`. It has no file name, so close(true) deletes nothing.
std::shared_ptr<DarireruDatabaseProtocol> makeDatabaseWithPool(
    Schema schema, std::shared_ptr<SQLiteConnectionPoolProtocol> pool, std::string identifier,
    std::shared_ptr<LoggerProtocol> logger);

}  // namespace dz::engine
