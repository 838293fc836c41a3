#pragma once
// Named sync streams with parameters, subscribed on top of the streams the sync service sends by
// default. A database hands out a PendingSyncStream for a stream (syncStream()); subscribing
// through it records the subscription in the sync core and returns a SyncStreamSubscription,
// which keeps the stream among the file's active streams (its StreamTracker) for as long as the
// handle lives. The sync client forwards every change of the active set to the core while its
// stream is open.
//
// Thread-safe: handles may be used and released on any thread.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/db/json_value.h"
#include "engine/db/stream_key.h"
#include "engine/status/bucket_priority.h"

namespace dz::engine {

class DarireruDatabaseImpl;

// A subscription handle: counts once in the file's StreamTracker from its creation until it is
// destroyed. Destroying the last handle of a key removes the key from the active streams; the
// core is not told (the subscription stays recorded there until it expires or unsubscribeAll).
class SyncStreamSubscription {
 public:
  // Counts the handle for `key`; the caller has already added the key to the tracker.
  SyncStreamSubscription(std::shared_ptr<DarireruDatabaseImpl> db, StreamKey key);
  ~SyncStreamSubscription();
  SyncStreamSubscription(const SyncStreamSubscription&) = delete;
  SyncStreamSubscription& operator=(const SyncStreamSubscription&) = delete;

  const std::string& name() const { return key_.name; }
  const std::optional<JsonValue::Object>& parameters() const { return key_.params; }

  // Returns once the sync status shows this stream as synced at least once (at once when it
  // already is). No time limit; returns without error when the waiting task is cancelled.
  boost::asio::awaitable<void> waitForFirstSync();

 private:
  std::shared_ptr<DarireruDatabaseImpl> db_;
  StreamKey key_;
};

// The handle of a stream as the database returns it. Holds no state: obtaining one changes
// nothing in the core or the tracker.
class PendingSyncStream {
 public:
  PendingSyncStream(std::shared_ptr<DarireruDatabaseImpl> db, std::string name,
                    std::optional<JsonValue::Object> parameters);

  const std::string& name() const { return key_.name; }
  const std::optional<JsonValue::Object>& parameters() const { return key_.params; }

  // Records a subscription in the core (one write transaction), refreshes the offline sync
  // status and counts a new handle in the tracker; the active stream list is announced when the
  // key was not active yet. `ttl` is a time-to-live in seconds, sent without its fraction; a
  // NaN, infinite or beyond-64-bit ttl throws DarireruError::operationFailed "Invalid ttl for
  // sync stream subscription: <ttl>" before anything happens. A failure of the transaction or
  // of the status refresh is thrown and leaves the tracker unchanged.
  boost::asio::awaitable<std::shared_ptr<SyncStreamSubscription>> subscribe(
      std::optional<double> ttl = std::nullopt, std::optional<BucketPriority> priority = std::nullopt);

  // Drops the stream from the active streams whatever handles still live (announcing the list,
  // also when the stream was not active), then removes its subscription in the core and
  // refreshes the offline sync status. A failure of the latter two is thrown; the tracker change
  // stays.
  boost::asio::awaitable<void> unsubscribeAll();

 private:
  std::shared_ptr<DarireruDatabaseImpl> db_;
  StreamKey key_;
};

// A handle for the stream `name` with `params` on `db`.
PendingSyncStream syncStream(std::shared_ptr<DarireruDatabaseImpl> db, std::string name,
                             std::optional<JsonValue::Object> params = std::nullopt);

}  // namespace dz::engine
