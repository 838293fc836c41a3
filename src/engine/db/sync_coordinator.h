#pragma once
// SyncCoordinator: the one place per database file that knows whether a sync client runs on it.
// Every database object opened on the file shares it (see DatabaseGroupCollection), so a
// connect through any of them replaces the sync of the others, and two instances never run
// two sync loops against one file.
//
// It holds `activeSync`, the run task of the sync client (none while disconnected), and
// `streams`, the file's StreamTracker.
//
// Thread-safe: every operation may be called from any thread or task. Reads and replacements
// of `activeSync` happen one at a time; a disconnect waiting for a run task to end does not
// hold up other callers.
#include <cstdint>
#include <optional>
#include <unordered_map>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/async/broadcast_stream.h"
#include "engine/async/mutex.h"
#include "engine/async/task_handle.h"
#include "engine/db/stream_key.h"

namespace dz::engine {

// The sync streams subscribed on one database file: the number of live subscriptions per key
// (always positive) and a broadcast of the full key list after each change of the key set.
struct StreamTracker {
  Mutex<std::unordered_map<StreamKey, std::int64_t>> groups;
  BroadcastStream<std::vector<StreamKey>> streamsChanged;
};

class SyncCoordinator {
 public:
  SyncCoordinator() = default;
  SyncCoordinator(const SyncCoordinator&) = delete;
  SyncCoordinator& operator=(const SyncCoordinator&) = delete;

  StreamTracker& streams() { return streams_; }

  // The recorded run task, if any. A task that ended by itself stays recorded until it is
  // replaced or a disconnect clears it.
  std::optional<TaskHandle<void>> activeSync();

  // Records `task` (or nothing) as the run task and returns the one recorded before, which keeps
  // running: stopping it is the caller's work.
  std::optional<TaskHandle<void>> replaceActiveSync(std::optional<TaskHandle<void>> task);

  // When a run task is recorded: clears it, cancels it and returns once it has ended; the error
  // it ends with is discarded, since a stopped sync has nothing left to report. Without one it
  // returns at once. Never throws.
  boost::asio::awaitable<void> disconnect();

 private:
  StreamTracker streams_;
  Mutex<std::optional<TaskHandle<void>>> activeSync_;
};

}  // namespace dz::engine
