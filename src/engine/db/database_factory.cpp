/*
 * Assembles a database object from a connection pool, a handle on a database group, a fresh sync
 * status and the schema. One route builds the pool itself, for a file or for memory, and the other
 * takes the caller's pool; both end in a DarireruDatabaseImpl that owns the group handle.
 */
#include "engine/db/database_factory.h"

#include <optional>
#include <utility>

#include "engine/db/darireru_database_impl.h"
#include "engine/db/database_group.h"
#include "engine/db/database_location.h"
#include "engine/status/shared_sync_status.h"

namespace dz::engine {

std::shared_ptr<DarireruDatabaseProtocol> makeDatabase(Schema schema, std::string dbFilename,
                                                       std::shared_ptr<LoggerProtocol> logger,
                                                       std::vector<std::string> initialStatements,
                                                       platform::AppPaths paths) {
  // The match is on the exact text, so another spelling, such as "file::memory:", is taken as a
  // file name.
  const bool inMemory = dbFilename == ":memory:";
  // Every in-memory database is a database of its own: it gets a registry of its own, held only
  // here, so it is always alone in its group.
  auto registry = inMemory ? DatabaseGroupCollection::makePrivate() : DatabaseGroupCollection::shared();
  auto location = inMemory ? DatabaseLocation::inMemory()
                           : DatabaseLocation::inDefaultDirectory(dbFilename, paths);
  auto pool = std::make_shared<AsyncConnectionPool>(std::move(location),
                                                    std::move(initialStatements), logger);
  // Registration reads dbFilename and logger, so it must come before the moves below. For an
  // in-memory database the registry goes away on return; the handle refers to it weakly and keeps
  // the group's data alive by itself.
  auto group = registry->registerGroup(dbFilename, *logger);
  return std::make_shared<DarireruDatabaseImpl>(std::move(logger), std::move(group),
                                                SharedSyncStatus::create(), std::move(dbFilename),
                                                std::move(pool), std::move(schema),
                                                std::move(paths));
}

std::shared_ptr<DarireruDatabaseProtocol> makeDatabaseWithPool(
    Schema schema, std::shared_ptr<SQLiteConnectionPoolProtocol> pool, std::string identifier,
    std::shared_ptr<LoggerProtocol> logger) {
  // File names and identifiers share one registry: the identifier "app.sqlite" joins the group of
  // a file database opened as "app.sqlite".
  auto group = DatabaseGroupCollection::shared()->registerGroup(identifier, *logger);
  return std::make_shared<DarireruDatabaseImpl>(std::move(logger), std::move(group),
                                                SharedSyncStatus::create(), std::nullopt,
                                                std::move(pool), std::move(schema));
}

}  // namespace dz::engine
