#pragma once
// The connection pool: the only way the engine reaches SQLite.
//
// A *lease* is exclusive use of one SQLite connection while one synchronous callback runs.
// The pool holds one write connection and four read-only connections over a database file
// (a single read-write connection for ":memory:", which reads then share with writes). Reads
// take any free read connection; writes take the one write connection. Waiting callers are
// served strictly first come, first served. With the file in write-ahead-log mode, up to four
// reads run beside a write and see the last committed state.
//
// Threads: a lease callback runs from start to end on one thread of the blocking-work pool
// (runBlocking), never on the thread of the awaiting task, so a long statement never blocks the
// task threads. The awaiting coroutine resumes on its own executor afterwards, with the
// callback's result or the exception it threw.
//
// Opening: the pool opens nothing when it is made. The first lease registers the sync core
// extension and opens and sets up every connection (the initial statements, then the pragmas:
// WAL journal on the writer, journal size limit 6 MiB, busy timeout 30 s, 2 MiB page cache;
// on the writer also user_version 1 when it was 0, and the core's table-change recording).
// Concurrent first leases share one opening and its outcome. A failed opening closes what it
// opened, fails every lease that waited for it, and the next lease tries again.
//
// Table updates: every write lease ends, while it still holds the write connection and also
// when its callback failed, by publishing the names of the tables it changed to every stream
// obtained from tableUpdates() (see table_updates.h). So updates arrive in write order.
//
// Cancellation: a task cancelled before or while waiting for a connection fails with
// CancellationError and holds nothing. Once a callback has started it always runs to its end
// (a transaction always reaches its commit or rollback) and its outcome is delivered.
//
// Thread-safe: every operation may be awaited from any number of tasks at once. The pool must
// outlive every operation awaited on it.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/async/broadcast_stream.h"
#include "engine/db/database_location.h"
#include "engine/db/native_connection_lease.h"
#include "engine/db/pool_opener.h"
#include "engine/db/table_updates.h"
#include "engine/log/logger.h"

namespace dz::engine {

// What a pool offers the database object. The templates run any callback; implementations
// provide the type-erased operations below them.
class SQLiteConnectionPoolProtocol {
 public:
  using LeaseCallback = std::function<void(const NativeConnectionLease&)>;
  using AllConnectionsCallback = std::function<void(
      const NativeConnectionLease& writer, const std::vector<NativeConnectionLease>& readers)>;

  virtual ~SQLiteConnectionPoolProtocol() = default;

  // A new stream of the table-name sets published from now on (no replay), buffered without
  // limit. Dropping the stream or ending its consumption unsubscribes it.
  virtual AsyncStream<TableNames> tableUpdates() = 0;

  // Runs `callback(lease)` on a read lease and returns its result, or rethrows its error.
  template <typename Callback>
  boost::asio::awaitable<std::invoke_result_t<Callback&, const NativeConnectionLease&>> read(
      Callback callback) {
    return runErased<&SQLiteConnectionPoolProtocol::readErased>(std::move(callback));
  }

  // Runs `callback(lease)` on the write lease, publishes the tables it changed (also when it
  // failed), and returns its result or rethrows its error.
  template <typename Callback>
  boost::asio::awaitable<std::invoke_result_t<Callback&, const NativeConnectionLease&>> write(
      Callback callback) {
    return runErased<&SQLiteConnectionPoolProtocol::writeErased>(std::move(callback));
  }

  // Runs `action(writer, readers)` holding every connection at once (readers in opening
  // order; none for ":memory:"), then publishes the tables the writer changed. Used to change
  // the schema on the writer and have every reader reload it.
  virtual boost::asio::awaitable<void> withAllConnections(AllConnectionsCallback action) = 0;

  // Waits for running leases to end, then closes every connection. Once it has returned, every
  // lease fails with DarireruError::operationFailed "Attempted to use closed Darireru database";
  // later calls return at once. When the closing task is cancelled while waiting, it throws
  // CancellationError, gives back what it took and leaves the pool open, so close() can be
  // called again.
  virtual boost::asio::awaitable<void> close() = 0;

 protected:
  virtual boost::asio::awaitable<void> readErased(LeaseCallback callback) = 0;
  virtual boost::asio::awaitable<void> writeErased(LeaseCallback callback) = 0;

 private:
  template <auto Erased, typename Callback>
  boost::asio::awaitable<std::invoke_result_t<Callback&, const NativeConnectionLease&>> runErased(
      Callback callback) {
    using Result = std::invoke_result_t<Callback&, const NativeConnectionLease&>;
    if constexpr (std::is_void_v<Result>) {
      co_await (this->*Erased)([&](const NativeConnectionLease& lease) { callback(lease); });
    } else {
      std::optional<Result> result;
      co_await (this->*Erased)(
          [&](const NativeConnectionLease& lease) { result.emplace(callback(lease)); });
      co_return std::move(*result);
    }
  }
};

// The pool of one database: AsyncConnectionPool opens its connections on first use through its
// PoolOpener and hands out leases on them.
class AsyncConnectionPool final : public SQLiteConnectionPoolProtocol {
 public:
  // Opens nothing. `initialStatements` run first on every new connection.
  AsyncConnectionPool(DatabaseLocation location, std::vector<std::string> initialStatements,
                      std::shared_ptr<LoggerProtocol> logger);
  AsyncConnectionPool(const AsyncConnectionPool&) = delete;
  AsyncConnectionPool& operator=(const AsyncConnectionPool&) = delete;

  AsyncStream<TableNames> tableUpdates() override;
  boost::asio::awaitable<void> withAllConnections(AllConnectionsCallback action) override;
  boost::asio::awaitable<void> close() override;

 protected:
  boost::asio::awaitable<void> readErased(LeaseCallback callback) override;
  boost::asio::awaitable<void> writeErased(LeaseCallback callback) override;

 private:
  std::shared_ptr<BroadcastStream<TableNames>> tableUpdatesStream_;
  PoolOpener opener_;
};

}  // namespace dz::engine
