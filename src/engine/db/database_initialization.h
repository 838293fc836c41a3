#pragma once
// DatabaseInitializationAction: the one-time initialisation of a database object and its closed
// flag.
//
// initializeIfNeeded() runs the database's initialisation the first time it is needed and
// remembers its success; a failed initialisation is remembered as nothing, so the next call runs
// it again from the start. Callers that arrive while an initialisation runs wait for it and use
// its success; after a failure each of them runs its own attempt, one at a time. Initialisation,
// exclusive() bodies and markClosed() never overlap.
//
// Thread-safe: every operation may be awaited from any number of tasks at once. The object must
// outlive every operation awaited on it.
#include <functional>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/async/async_semaphore.h"
#include "engine/async/mutex.h"

namespace dz::engine {

class DatabaseInitializationAction {
 public:
  // The initialisation's work; returns the sync core's version.
  using Initialize = std::function<boost::asio::awaitable<std::string>()>;

  DatabaseInitializationAction();
  DatabaseInitializationAction(const DatabaseInitializationAction&) = delete;
  DatabaseInitializationAction& operator=(const DatabaseInitializationAction&) = delete;

  // Throws DarireruError::operationFailed "Attempted to use closed Darireru database" once
  // closed; returns at once when initialised; otherwise runs `initialize` (or waits for the run
  // in progress) and throws its error when it fails. CancellationError when the task is
  // cancelled while waiting.
  boost::asio::awaitable<void> initializeIfNeeded(const Initialize& initialize);

  // Runs `body` while no initialisation, other exclusive body or close runs. Throws the
  // closed-database error instead when closed.
  boost::asio::awaitable<void> exclusive(const std::function<boost::asio::awaitable<void>()>& body);

  // Marks the database closed, after any initialisation or exclusive body in progress. Returns
  // false when it was closed already.
  boost::asio::awaitable<bool> markClosed();

  bool isClosed();
  // The core's version once initialisation has succeeded.
  std::optional<std::string> darireruVersion();

 private:
  struct State {
    bool isInitialized = false;
    std::optional<std::string> darireruVersion;
    bool closed = false;
  };

  // Throws the closed-database error when closed; true when initialised.
  bool checkState();

  Mutex<State> state_;
  // One token, held by whoever initialises, runs an exclusive body or closes.
  AsyncSemaphore<int> gate_;
};

}  // namespace dz::engine
