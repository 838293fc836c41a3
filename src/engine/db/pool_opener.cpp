/*
 * Keeps slow work and shared state apart: the single gate token is held across a whole opening or
 * closing, while the state lock is taken for short reads and writes between awaits. pool() checks
 * the state both before and after waiting at the gate. close() takes the same gate, then the
 * connections, and sets isClosed last.
 */
#include "engine/db/pool_opener.h"

#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/async/run_blocking.h"
#include "engine/db/darireru_error.h"
#include "sqlite_core/sync_core.h"

namespace dz::engine {

namespace {

// There is no connection yet to ask for a message, so the error is put together from the result
// code alone.
void registerCoreExtension() {
  int result = core::registerAutoExtension();
  if (result == SQLITE_OK) return;
  DarireruError::SqliteError details;
  details.extendedResultCode = result;
  details.message = std::string(core::kRegistrationFailedMessage);
  details.errorString = sqlite3_errstr(result);
  throw DarireruError::sqliteError(std::move(details));
}

}  // namespace

void throwClosedDatabase() {
  throw DarireruError::operationFailed("Attempted to use closed Darireru database");
}

PoolOpener::PoolOpener(Open open) : open_(std::move(open)), gate_(std::vector<int>{0}) {}

boost::asio::awaitable<std::shared_ptr<NativeConnectionPool>> PoolOpener::pool() {
  std::uint64_t failuresBefore = 0;
  auto ready = state_.withLock([&](State& state) {
    if (state.isClosed) throwClosedDatabase();
    failuresBefore = state.failedOpenings;
    return state.pool;
  });
  if (ready) co_return ready;

  auto gate = co_await gate_.acquire(1);
  auto current = state_.withLock([&](State& state) -> std::shared_ptr<NativeConnectionPool> {
    // For example, a caller that read 0 failures and finds 1 after the wait rethrows that failure;
    // one that arrives later reads 1, still finds 1, and opens again.
    if (state.isClosed) throwClosedDatabase();
    // An opening that failed while this caller waited is this caller's failure too.
    if (!state.pool && state.failedOpenings != failuresBefore) {
      std::rethrow_exception(state.lastFailure);
    }
    return state.pool;
  });
  if (current) co_return current;

  std::exception_ptr failure;
  try {
    // SQLite applies an automatic extension to connections opened after its registration, so this
    // must come before open_.
    registerCoreExtension();
    current = co_await runBlocking(open_);
  } catch (...) {
    failure = std::current_exception();
  }
  // The outcome is stored while the gate is still held, so the next waiter sees it.
  state_.withLock([&](State& state) {
    if (failure) {
      ++state.failedOpenings;
      state.lastFailure = failure;
    } else {
      state.pool = current;
    }
  });
  if (failure) std::rethrow_exception(failure);
  co_return current;
}

boost::asio::awaitable<void> PoolOpener::close() {
  auto gate = co_await gate_.acquire(1);
  bool closed = false;
  auto pool = state_.withLock([&](State& state) {
    closed = state.isClosed;
    return state.pool;
  });
  if (closed) co_return;

  // Without a pool there is nothing to close, and the opener is just marked closed.
  if (pool) {
    // Holding every connection means no lease is running; a cancellation while waiting gives
    // back what was taken and leaves the pool open.
    auto writer = co_await pool->writer.acquire(1);
    std::optional<SemaphoreGrant<RawSqliteConnection>> readers;
    if (pool->readers) readers.emplace(co_await pool->readers->acquire(pool->readers->count()));
    co_await runBlocking([&] {
      for (auto& connection : writer.acquiredItems()) connection.close();
      if (readers) {
        for (auto& connection : readers->acquiredItems()) connection.close();
      }
    });
  }
  state_.withLock([](State& state) { state.isClosed = true; });
}

}  // namespace dz::engine
