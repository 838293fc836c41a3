/*
 * Opens a pool's connections one by one and sets each up before the pool object exists. The writer
 * comes first, readers follow only for a file, and the finished connections are then moved into
 * the semaphores that lend them out.
 */
#include "engine/db/native_connection_pool.h"

#include <sqlite3.h>

#include "engine/db/native_connection_lease.h"
#include "engine/db/programming_error.h"

namespace dz::engine {

namespace {

constexpr int kReaderCount = 4;
constexpr int kWriterFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;  // 6
constexpr int kReaderFlags = SQLITE_OPEN_READONLY;                        // 1
constexpr int kInMemoryFlags = SQLITE_OPEN_READWRITE;                     // 2

// A braced list would copy the connection, so it is moved in with push_back.
std::vector<RawSqliteConnection> single(RawSqliteConnection connection) {
  std::vector<RawSqliteConnection> items;
  items.push_back(std::move(connection));
  return items;
}

}  // namespace

NativeConnectionPool::NativeConnectionPool(RawSqliteConnection writerConnection,
                                           std::vector<RawSqliteConnection> readerConnections,
                                           UpdateHandler handleUpdates,
                                           std::shared_ptr<LoggerProtocol> logger)
    : writer(single(std::move(writerConnection))),
      readers(readerConnections.empty()
                  ? nullptr
                  : std::make_unique<AsyncSemaphore<RawSqliteConnection>>(
                        std::move(readerConnections))),
      handleUpdates(std::move(handleUpdates)),
      logger(std::move(logger)) {}

std::shared_ptr<NativeConnectionPool> NativeConnectionPool::open(
    const DatabaseLocation& location, const std::vector<std::string>& initialStatements,
    UpdateHandler handleUpdates, std::shared_ptr<LoggerProtocol> logger) {
  // Every connection opened here is closed by its destructor when a later step throws.
  auto writer = RawSqliteConnection::open(location.resolvePath(),
                                          location.isInMemory() ? kInMemoryFlags : kWriterFlags);
  // The writer must be set up before a reader opens: a read-only connection can neither create the
  // file nor switch it to WAL.
  configureConnection(writer, initialStatements, /*isWriter=*/true);

  std::vector<RawSqliteConnection> readers;
  if (!location.isInMemory()) {
    readers.reserve(kReaderCount);
    for (int i = 0; i < kReaderCount; ++i) {
      auto reader = RawSqliteConnection::open(location.resolvePath(), kReaderFlags);
      configureConnection(reader, initialStatements, /*isWriter=*/false);
      readers.push_back(std::move(reader));
    }
  }
  return std::make_shared<NativeConnectionPool>(std::move(writer), std::move(readers),
                                                std::move(handleUpdates), std::move(logger));
}

void configureConnection(const RawSqliteConnection& connection,
                         const std::vector<std::string>& initialStatements, bool isWriter) {
  if (connection.closed()) stopOnProgrammingError("Cannot configure a closed connection");
  NativeConnectionLease lease(connection.connection());
  for (const auto& statement : initialStatements) lease.execute(statement);
  // WAL lets readers go on while the writer commits. The mode is stored in the file, so readers
  // need not set it; an in-memory database keeps its own journal mode.
  if (isWriter) lease.execute("pragma journal_mode = WAL");
  lease.execute("pragma journal_size_limit = " + std::to_string(6 * 1024 * 1024));
  // The value is in milliseconds: a locked database is retried for up to 30 seconds before SQLite
  // reports it busy.
  lease.execute("pragma busy_timeout = 30000");
  // A negative size counts KiB instead of pages, so -51200 means 50 MiB whatever the page size.
  lease.execute("pragma cache_size = -" + std::to_string(kPageCacheKiB));
  if (!isWriter) return;

  auto userVersion = lease.query("pragma user_version", {}, [](NativeStatementIterator& rows) {
    return rows.nextMapped([](const SqlCursor& cursor) { return cursor.getInt64(0); });
  });
  // A new database reports version 0 and is raised to 1; a version of 1 or more is left alone.
  if (userVersion && *userVersion <= 0) lease.execute("pragma user_version = 1");
  // If the function is not registered on this connection, SQLite refuses the statement and the
  // whole open fails.
  lease.execute("select darireru_update_hooks('install')");
}

}  // namespace dz::engine
