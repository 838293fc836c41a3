/*
 * Keeps subscriptions to sync streams, both in the core and in a shared table of counts per stream
 * key. Subscribing records the subscription in a write transaction, raises the count and returns a
 * handle, whose destruction lowers the count again. When a key enters or leaves the table, the new
 * key list is sent on streamsChanged. The table belongs to the database's coordinator and is
 * changed under its lock, while the sends happen after the lock is released.
 */
#include "engine/sync/sync_streams.h"

#include <cmath>
#include <sstream>
#include <utility>
#include <vector>

#include "engine/db/darireru_database_impl.h"
#include "engine/db/darireru_error.h"
#include "engine/db/sync_coordinator.h"
#include "engine/sync/core_control.h"

namespace dz::engine {
namespace {

// The whole seconds of `ttl` (fraction dropped toward zero); refuses values that have none.
std::int64_t wholeSeconds(double ttl) {
  // 2^63 is exact as a double; every finite value strictly inside (-2^63 - 1, 2^63) truncates to
  // a representable number.
  constexpr double kLimit = 9223372036854775808.0;
  // NaN fails both comparisons, so without the finite test it would reach the cast below, which is
  // undefined for it. A ttl of 90.9 gives 90 and -0.5 gives 0.
  if (!std::isfinite(ttl) || std::trunc(ttl) >= kLimit || std::trunc(ttl) < -kLimit) {
    std::ostringstream text;
    text << "Invalid ttl for sync stream subscription: " << ttl;
    throw DarireruError::operationFailed(text.str());
  }
  return static_cast<std::int64_t>(std::trunc(ttl));
}

std::vector<StreamKey> keysOf(const std::unordered_map<StreamKey, std::int64_t>& groups) {
  std::vector<StreamKey> keys;
  keys.reserve(groups.size());
  for (const auto& [key, count] : groups) keys.push_back(key);
  return keys;
}

// A plain function, not a coroutine: the request is moved into the callback before any
// coroutine frame exists.
boost::asio::awaitable<void> recordInCore(DarireruDatabaseImpl& db,
                                          SubscriptionChangeRequest request) {
  return db.writeTransaction([request = std::move(request)](Transaction& transaction) {
    recordSubscriptionChange(transaction, request);
  });
}

}  // namespace

// Does not raise the count that the destructor lowers: subscribe has done so before it builds the
// handle.
SyncStreamSubscription::SyncStreamSubscription(std::shared_ptr<DarireruDatabaseImpl> db,
                                               StreamKey key)
    : db_(std::move(db)), key_(std::move(key)) {}

SyncStreamSubscription::~SyncStreamSubscription() {
  auto& tracker = db_->syncCoordinator().streams();
  auto remaining = tracker.groups.withLock(
      [&](auto& groups) -> std::optional<std::vector<StreamKey>> {
        auto entry = groups.find(key_);
        // Gone after unsubscribeAll: this handle no longer counts anywhere.
        if (entry == groups.end()) return std::nullopt;
        // With two handles the first destruction takes 2 to 1 and reports nothing; the second
        // reaches 0 and removes the key.
        if (--entry->second > 0) return std::nullopt;
        groups.erase(entry);
        return keysOf(groups);
      });
  // An empty list is still sent, as it says that the last key has gone; nullopt means no change.
  if (remaining) tracker.streamsChanged.send(*remaining);
}

boost::asio::awaitable<void> SyncStreamSubscription::waitForFirstSync() {
  const SyncStreamDescription description{
      key_.name, key_.params ? std::optional<nlohmann::json>(JsonValue(*key_.params))
                             : std::nullopt};
  auto updates = db_->currentStatus()->updates();
  // A status without this stream keeps the loop waiting. If the updates end first, the method
  // returns normally too.
  while (auto status = co_await updates.next()) {
    auto stream = (*status)->forStream(description);
    if (stream && stream->subscription.hasSynced()) co_return;
  }
}

PendingSyncStream::PendingSyncStream(std::shared_ptr<DarireruDatabaseImpl> db, std::string name,
                                     std::optional<JsonValue::Object> parameters)
    : db_(std::move(db)), key_{std::move(name), std::move(parameters)} {}

boost::asio::awaitable<std::shared_ptr<SyncStreamSubscription>> PendingSyncStream::subscribe(
    std::optional<double> ttl, std::optional<BucketPriority> priority) {
  std::optional<std::int64_t> seconds;
  // Checked before the write, so a refused ttl leaves neither a record nor a count.
  if (ttl) seconds = wholeSeconds(*ttl);
  auto record = recordInCore(*db_, SubscriptionChangeRequest::subscribe(key_, seconds, priority));
  co_await std::move(record);
  co_await db_->resolveOfflineSyncStatus();

  auto& tracker = db_->syncCoordinator().streams();
  auto added = tracker.groups.withLock([&](auto& groups) -> std::optional<std::vector<StreamKey>> {
    // A new key goes from 0 to 1 and is reported, because the key set changed; a further subscribe
    // goes from 1 to 2 silently.
    auto [entry, inserted] = groups.try_emplace(key_, 0);
    ++entry->second;
    if (!inserted) return std::nullopt;
    return keysOf(groups);
  });
  auto subscription = std::make_shared<SyncStreamSubscription>(db_, key_);
  if (added) tracker.streamsChanged.send(*added);
  co_return subscription;
}

boost::asio::awaitable<void> PendingSyncStream::unsubscribeAll() {
  auto& tracker = db_->syncCoordinator().streams();
  auto remaining = tracker.groups.withLock([&](auto& groups) {
    // Drops the key whatever its count. An absent key is no error, and the list is sent all the
    // same.
    groups.erase(key_);
    return keysOf(groups);
  });
  tracker.streamsChanged.send(remaining);
  auto record = recordInCore(*db_, SubscriptionChangeRequest::unsubscribe(key_));
  co_await std::move(record);
  co_await db_->resolveOfflineSyncStatus();
}

// Nothing is recorded or counted until subscribe is awaited on the result.
PendingSyncStream syncStream(std::shared_ptr<DarireruDatabaseImpl> db, std::string name,
                             std::optional<JsonValue::Object> params) {
  return PendingSyncStream(std::move(db), std::move(name), std::move(params));
}

}  // namespace dz::engine
