#pragma once
// Queries: the query surface the rest of the program reads and writes the local database
// through: one awaitable call per read, write or transaction.
//
// Every call waits for the database's one-time initialisation before it takes a lease, so it
// fails with DarireruError::operationFailed "Attempted to use closed Darireru database" once the
// database is closed, and with the initialisation's error while initialisation keeps failing.
// Which connection a call uses is part of its contract: reads (getAll, getOptional, get,
// readLock) use a read connection and see the last committed state; everything that writes
// (execute, writeTransaction, writeLock) uses the single write connection, one caller at a time
// in the order the pool grants it. After every write lease the pool publishes the tables it
// changed, which is what makes watched queries re-run.
//
// Callbacks and mappers are synchronous: they run to completion on a blocking-pool thread, hold
// their lease while they run, and must not suspend or keep the context they receive. Any error
// of the lease or of the callback reaches the caller unchanged.
//
// watch() starts a watched query (watched_query.h): it returns at once a stream that receives
// the query's complete mapped result when the watch starts and again after changes to the
// tables the query reads.
//
// Thread-safe: calls may be awaited from any number of tasks at once. The object must outlive
// every call awaited on it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/db/connection_context.h"
#include "engine/db/sql_cursor.h"
#include "engine/db/sql_parameters.h"
#include "engine/db/transaction.h"
#include "engine/db/watched_query.h"

namespace dz::engine {

// What a watched query runs: its SQL, the parameters bound on every run, the shortest pause
// between two runs, and the mapper applied to every row.
template <typename Row>
struct WatchOptions {
  using Mapper = std::function<Row(const SqlCursor&)>;
  static constexpr std::chrono::duration<double> kDefaultThrottle{0.03};

  WatchOptions(std::string sql, Mapper mapper, SqlParameters parameters = {},
               std::chrono::duration<double> throttle = kDefaultThrottle)
      : sql(std::move(sql)),
        parameters(std::move(parameters)),
        throttle(throttle),
        mapper(std::move(mapper)) {}

  std::string sql;
  SqlParameters parameters;
  std::chrono::duration<double> throttle;
  Mapper mapper;
};

class Queries {
 public:
  // A lease callback as the implementations receive it.
  using LeaseCallback = std::function<void(ConnectionContext&)>;

  virtual ~Queries() = default;

  // Waits for initialisation, takes the write lease and returns `callback(context)`. The tables
  // the callback changed are published before the lease ends, also when it failed.
  template <typename Callback>
  boost::asio::awaitable<std::invoke_result_t<Callback&, ConnectionContext&>> writeLock(
      Callback callback) {
    return runErased<&Queries::writeLockErased>(std::move(callback));
  }

  // Waits for initialisation, takes a read lease and returns `callback(context)`.
  template <typename Callback>
  boost::asio::awaitable<std::invoke_result_t<Callback&, ConnectionContext&>> readLock(
      Callback callback) {
    return runErased<&Queries::readLockErased>(std::move(callback));
  }

  // Runs `callback(transaction)` on the write lease inside "BEGIN IMMEDIATE" … "COMMIT" and
  // returns its result. When the callback throws, the transaction is rolled back and the
  // callback's error is thrown; a failed commit is rolled back and its error thrown.
  template <typename Callback>
  boost::asio::awaitable<std::invoke_result_t<Callback&, Transaction&>> writeTransaction(
      Callback callback) {
    return writeLock([callback = std::move(callback)](ConnectionContext& context) mutable {
      return runTransaction(context, callback);
    });
  }

  // Runs one statement on the write connection under SQLite's automatic single-statement
  // transaction and returns the connection's change count afterwards.
  boost::asio::awaitable<std::int64_t> execute(std::string sql, SqlParameters parameters = {});

  // Every row mapped, in the order SQLite returns them; an empty list when there is none.
  template <typename Mapper>
  boost::asio::awaitable<std::vector<MapperResult<Mapper>>> getAll(std::string sql,
                                                                   SqlParameters parameters,
                                                                   Mapper mapper) {
    return readLock([sql = std::move(sql), parameters = std::move(parameters),
                     mapper = std::move(mapper)](ConnectionContext& context) mutable {
      return context.getAll(sql, parameters, mapper);
    });
  }
  template <typename Mapper>
  boost::asio::awaitable<std::vector<MapperResult<Mapper>>> getAll(std::string sql, Mapper mapper) {
    return getAll(std::move(sql), SqlParameters{}, std::move(mapper));
  }

  // The first row mapped, or nullopt when the query yields none.
  template <typename Mapper>
  boost::asio::awaitable<std::optional<MapperResult<Mapper>>> getOptional(std::string sql,
                                                                          SqlParameters parameters,
                                                                          Mapper mapper) {
    return readLock([sql = std::move(sql), parameters = std::move(parameters),
                     mapper = std::move(mapper)](ConnectionContext& context) mutable {
      return context.getOptional(sql, parameters, mapper);
    });
  }
  template <typename Mapper>
  boost::asio::awaitable<std::optional<MapperResult<Mapper>>> getOptional(std::string sql,
                                                                          Mapper mapper) {
    return getOptional(std::move(sql), SqlParameters{}, std::move(mapper));
  }

  // The first row mapped. A query without rows throws DarireruError::operationFailed
  // "Expected <sql> to return a row, but got an empty result set."
  template <typename Mapper>
  boost::asio::awaitable<MapperResult<Mapper>> get(std::string sql, SqlParameters parameters,
                                                   Mapper mapper) {
    return readLock([sql = std::move(sql), parameters = std::move(parameters),
                     mapper = std::move(mapper)](ConnectionContext& context) mutable {
      return context.get(sql, parameters, mapper);
    });
  }
  template <typename Mapper>
  boost::asio::awaitable<MapperResult<Mapper>> get(std::string sql, Mapper mapper) {
    return get(std::move(sql), SqlParameters{}, std::move(mapper));
  }

  // Starts watching the query on a strand of `executor` and returns its results at once: one
  // element per run, the complete mapped result, buffered without limit. The stream ends with
  // the watch's error, or without one when the database is gone. Dropping the stream or
  // cancelling its consumer stops the watch; no query runs after that.
  template <typename Row>
  AsyncStream<std::vector<Row>> watch(const boost::asio::any_io_executor& executor,
                                      WatchOptions<Row> options) {
    auto [results, continuation] = AsyncStream<std::vector<Row>>::make();
    auto runAndSend = [mapper = options.mapper, sql = options.sql, parameters = options.parameters,
                       continuation](Queries& db) {
      return sendRows<Row>(db, sql, parameters, mapper, continuation);
    };
    auto finish = [continuation](std::exception_ptr error) {
      continuation.finish(std::move(error));
    };
    auto task = startWatchedQuery(executor, watchHost(),
                                  WatchedQuery{std::move(options.sql), std::move(options.parameters),
                                               options.throttle, std::move(runAndSend),
                                               std::move(finish)});
    continuation.setOnTermination([task] { task.cancel(); });
    return std::move(results);
  }

  // watch() with the default throttle of 0.03 seconds.
  template <typename Mapper>
  AsyncStream<std::vector<MapperResult<Mapper>>> watch(const boost::asio::any_io_executor& executor,
                                                       std::string sql, SqlParameters parameters,
                                                       Mapper mapper) {
    using Row = MapperResult<Mapper>;
    return watch(executor, WatchOptions<Row>(std::move(sql), std::move(mapper),
                                             std::move(parameters)));
  }
  template <typename Mapper>
  AsyncStream<std::vector<MapperResult<Mapper>>> watch(const boost::asio::any_io_executor& executor,
                                                       std::string sql, Mapper mapper) {
    return watch(executor, std::move(sql), SqlParameters{}, std::move(mapper));
  }

 protected:
  Queries() = default;
  Queries(const Queries&) = default;
  Queries& operator=(const Queries&) = default;

  // The lease entry points the calls above are built on: wait for initialisation, take the
  // lease and run `callback` with a context pinned to the lease's thread.
  virtual boost::asio::awaitable<void> writeLockErased(LeaseCallback callback) = 0;
  virtual boost::asio::awaitable<void> readLockErased(LeaseCallback callback) = 0;

  // What the watches of this database use of it: a weak reference and its table updates.
  virtual WatchHost watchHost() = 0;

 private:
  // One run of a watch: the query on a read lease, its rows sent as one result.
  template <typename Row>
  static boost::asio::awaitable<bool> sendRows(
      Queries& db, std::string sql, SqlParameters parameters,
      typename WatchOptions<Row>::Mapper mapper,
      typename AsyncStream<std::vector<Row>>::Continuation results) {
    std::vector<Row> rows =
        co_await db.getAll(std::move(sql), std::move(parameters), std::move(mapper));
    co_return results.yield(std::move(rows)) == YieldResult::enqueued;
  }

  // Carries the callback's result out of the type-erased lease.
  template <auto Erased, typename Callback>
  boost::asio::awaitable<std::invoke_result_t<Callback&, ConnectionContext&>> runErased(
      Callback callback) {
    using Result = std::invoke_result_t<Callback&, ConnectionContext&>;
    if constexpr (std::is_void_v<Result>) {
      co_await (this->*Erased)([&](ConnectionContext& context) { callback(context); });
    } else {
      std::optional<Result> result;
      co_await (this->*Erased)(
          [&](ConnectionContext& context) { result.emplace(callback(context)); });
      co_return std::move(*result);
    }
  }
};

}  // namespace dz::engine
