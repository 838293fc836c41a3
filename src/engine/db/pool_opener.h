#pragma once
// PoolOpener: opens a connection pool once, on first use, and closes it once.
//
// The first caller of pool() registers the sync core extension and opens the pool on the
// blocking-work pool; callers that arrive meanwhile wait for that opening and share its pool or
// its failure. After a failure the next caller tries again from the start. close() waits for an
// opening in progress and for every running lease, closes every connection, and only then
// marks the pool closed.
//
// Thread-safe: pool() and close() may be awaited from any number of tasks at once.
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "engine/async/async_semaphore.h"
#include "engine/async/mutex.h"
#include "engine/db/native_connection_pool.h"

namespace dz::engine {

class PoolOpener {
 public:
  // Blocking work that opens the connections; runs on the blocking-work pool.
  using Open = std::function<std::shared_ptr<NativeConnectionPool>()>;

  explicit PoolOpener(Open open);
  PoolOpener(const PoolOpener&) = delete;
  PoolOpener& operator=(const PoolOpener&) = delete;

  // The open pool, opening it first when needed. Throws the opening's error (also to callers
  // that waited for a failed opening); DarireruError "Could not load Darireru SQLite core
  // extension" when the extension cannot be registered; DarireruError::operationFailed
  // "Attempted to use closed Darireru database" once close() has completed; CancellationError
  // when the task is cancelled while waiting.
  boost::asio::awaitable<std::shared_ptr<NativeConnectionPool>> pool();

  // See SQLiteConnectionPoolProtocol::close().
  boost::asio::awaitable<void> close();

 private:
  struct State {
    std::shared_ptr<NativeConnectionPool> pool;
    bool isClosed = false;
    std::uint64_t failedOpenings = 0;  // tells a waiter that an opening failed while it waited
    std::exception_ptr lastFailure;
  };

  Open open_;
  Mutex<State> state_;
  // One token: held by whoever opens or closes, so those never overlap.
  AsyncSemaphore<int> gate_;
};

// Throws DarireruError::operationFailed "Attempted to use closed Darireru database".
[[noreturn]] void throwClosedDatabase();

}  // namespace dz::engine
