#pragma once
// NativeConnectionPool: the open connections of one pool. The write connection sits in a
// one-item semaphore and the four read connections in a four-item semaphore (in opening order;
// none for ":memory:"). Each connection is owned by its semaphore, or by the grant of the lease
// using it, and is closed when discarded, so a pool dropped without close() still closes every
// connection.
//
// Thread-safe: the semaphores serialise access to the connections.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/async/async_semaphore.h"
#include "engine/db/database_location.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/db/table_updates.h"
#include "engine/log/logger.h"

namespace dz::engine {

struct NativeConnectionPool {
  using UpdateHandler = std::function<void(const TableNames&)>;

  // Opens and sets up the write connection and, for a file, four read connections, one after
  // the other (blocking; run it on the blocking pool). The first failure closes everything
  // opened so far and is thrown: the location's errors, "Could not open database <path>", or
  // the SQLite error of a set-up statement.
  static std::shared_ptr<NativeConnectionPool> open(
      const DatabaseLocation& location, const std::vector<std::string>& initialStatements,
      UpdateHandler handleUpdates, std::shared_ptr<LoggerProtocol> logger);

  NativeConnectionPool(RawSqliteConnection writerConnection,
                       std::vector<RawSqliteConnection> readerConnections,
                       UpdateHandler handleUpdates, std::shared_ptr<LoggerProtocol> logger);

  AsyncSemaphore<RawSqliteConnection> writer;
  std::unique_ptr<AsyncSemaphore<RawSqliteConnection>> readers;  // null for ":memory:"
  // Publishes the tables a write lease changed; does nothing once the owning pool is gone.
  UpdateHandler handleUpdates;
  std::shared_ptr<LoggerProtocol> logger;
};

// The page cache of each connection, in KiB: 50 MiB, so that the readers' whole-table reads of
// a large catalogue or order history stay in memory between screens.
inline constexpr int kPageCacheKiB = 50 * 1024;

// Runs the set-up statements on a new connection, in order: `initialStatements`; on the writer
// "pragma journal_mode = WAL"; "pragma journal_size_limit = 6291456"; "pragma busy_timeout =
// 30000"; "pragma cache_size = -" kPageCacheKiB; on the writer then "pragma user_version = 1" when the
// version is 0 or less, and "select darireru_update_hooks('install')". The first failure is
// thrown.
void configureConnection(const RawSqliteConnection& connection,
                         const std::vector<std::string>& initialStatements, bool isWriter);

}  // namespace dz::engine
