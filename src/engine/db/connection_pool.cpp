/*
 * Lends SQLite connections to synchronous callbacks. Each lease awaits the opened pool, acquires
 * its connections, and runs the callback through runBlocking while the coroutine's local grants
 * keep them held. Leases that hold the writer finish by reading which tables changed and passing
 * them to the update handler, which feeds the broadcast stream behind tableUpdates. A callback's
 * error is set aside until that is done.
 */
#include "engine/db/connection_pool.h"

#include <exception>

#include "engine/async/run_blocking.h"

namespace dz::engine {

namespace {

// A connection found closed belongs to a pool that close() has shut meanwhile.
RawSqliteConnection& openConnection(SemaphoreGrant<RawSqliteConnection>& grant) {
  auto& connection = grant.acquiredItems().front();
  if (connection.closed()) throwClosedDatabase();
  return connection;
}

}  // namespace

// The stream member is declared before the opener and so exists when the opener's closure captures
// it. The closure holds it weakly: once the stream is gone, updates are dropped.
AsyncConnectionPool::AsyncConnectionPool(DatabaseLocation location,
                                         std::vector<std::string> initialStatements,
                                         std::shared_ptr<LoggerProtocol> logger)
    : tableUpdatesStream_(std::make_shared<BroadcastStream<TableNames>>()),
      opener_([location = std::move(location), initialStatements = std::move(initialStatements),
               logger = std::move(logger),
               updates = std::weak_ptr<BroadcastStream<TableNames>>(tableUpdatesStream_)] {
        auto handleUpdates = [updates](const TableNames& tables) {
          if (auto stream = updates.lock()) stream->send(tables);
        };
        return NativeConnectionPool::open(location, initialStatements, handleUpdates, logger);
      }) {}

AsyncStream<TableNames> AsyncConnectionPool::tableUpdates() {
  return tableUpdatesStream_->subscribe();
}

boost::asio::awaitable<void> AsyncConnectionPool::readErased(LeaseCallback callback) {
  auto pool = co_await opener_.pool();
  // Without separate readers, reads queue for the single writer connection.
  auto& connections = pool->readers ? *pool->readers : pool->writer;
  auto grant = co_await connections.acquire(1);
  auto& connection = openConnection(grant);
  co_await runBlocking([&] { callback(NativeConnectionLease(connection.connection(), connection.statements())); });
}

boost::asio::awaitable<void> AsyncConnectionPool::writeErased(LeaseCallback callback) {
  auto pool = co_await opener_.pool();
  auto grant = co_await pool->writer.acquire(1);
  auto& connection = openConnection(grant);
  co_await runBlocking([&] {
    NativeConnectionLease lease(connection.connection(), connection.statements());
    // Holds the callback's error so that the tables it changed are still published before the
    // error reaches the caller.
    std::exception_ptr error;
    try {
      callback(lease);
    } catch (...) {
      error = std::current_exception();
    }
    // Still holding the writer, so the sets are published in write order.
    readAffectedTables(lease, pool->handleUpdates, *pool->logger);
    if (error) std::rethrow_exception(error);
  });
}

boost::asio::awaitable<void> AsyncConnectionPool::withAllConnections(
    AllConnectionsCallback action) {
  auto pool = co_await opener_.pool();
  // The writer comes first, so two calls can never each hold some of the connections and wait for
  // the rest. Ordinary leases take just one.
  auto writerGrant = co_await pool->writer.acquire(1);
  auto& writerConnection = openConnection(writerGrant);
  NativeConnectionLease writer(writerConnection.connection(), writerConnection.statements());

  std::optional<SemaphoreGrant<RawSqliteConnection>> readerGrant;
  // C++ forbids co_await inside a catch handler, so the error is stored and the awaiting cleanup
  // happens after the block.
  std::exception_ptr waitError;
  if (pool->readers) {
    try {
      // Asks for the full count in one request, so it is granted only when no read lease is
      // running.
      readerGrant.emplace(co_await pool->readers->acquire(pool->readers->count()));
    } catch (...) {
      waitError = std::current_exception();
    }
  }
  if (waitError) {
    co_await runBlocking([&] { readAffectedTables(writer, pool->handleUpdates, *pool->logger); });
    std::rethrow_exception(waitError);
  }

  // Readers are closed only together with the writer, which this lease holds open.
  std::vector<NativeConnectionLease> readers;
  if (readerGrant) {
    for (auto& connection : readerGrant->acquiredItems()) {
      readers.emplace_back(connection.connection(), connection.statements());
    }
  }
  co_await runBlocking([&] {
    std::exception_ptr error;
    try {
      action(writer, readers);
    } catch (...) {
      error = std::current_exception();
    }
    // Gives the readers back before the changed tables are read, so waiting reads need not wait
    // for that. The reader leases must not be used from here on.
    readerGrant.reset();
    readAffectedTables(writer, pool->handleUpdates, *pool->logger);
    if (error) std::rethrow_exception(error);
  });
}

boost::asio::awaitable<void> AsyncConnectionPool::close() { return opener_.close(); }

}  // namespace dz::engine
