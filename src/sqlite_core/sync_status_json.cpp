/*
 * Builds the status JSON in two stages: one reads the finished syncs and live subscriptions into a
 * StoredSyncStatus, the other combines that snapshot with the connection flags, the download and
 * the running request without touching the database. Callers can run both at once or go through
 * the cache, which keeps the snapshot between calls and decides by a key when to read again. The
 * JSON type is the ordered one, so keys come out in the order they are inserted here.
 */
#include "sqlite_core/sync_status_json.h"

#include <algorithm>
#include <chrono>

#include "sqlite_core/sql.h"

namespace dz::core {
namespace {

using nlohmann::ordered_json;

// Gives JSON null for an absent value, so the key it fills is present either way.
ordered_json optionalNumber(const std::optional<std::int64_t>& value) {
  return value ? ordered_json(*value) : ordered_json(nullptr);
}

ordered_json streamEntry(const StreamRef& stream, bool active, bool explicitSubscription,
                         const std::optional<std::int64_t>& expiresAt,
                         const std::optional<std::int64_t>& lastSyncedAt) {
  return {{"progress", {{"total", 0}, {"downloaded", 0}}},
          {"name", stream.name},
          {"parameters", stream.parameters},
          {"active", active},
          {"is_default", false},
          {"has_explicit_subscription", explicitSubscription},
          {"expires_at", optionalNumber(expiresAt)},
          {"last_synced_at", optionalNumber(lastSyncedAt)}};
}

}  // namespace

StoredSyncStatus readStoredSyncStatus(sqlite3* db, std::int64_t now) {
  StoredSyncStatus stored;
  Statement entries(db, "SELECT priority, last_synced_at FROM ks_sync_status ORDER BY priority");
  while (entries.step()) {
    stored.priorities.push_back({{"priority", entries.columnInt64(0)},
                                 {"last_synced_at", entries.columnInt64(1)},
                                 {"has_synced", true}});
  }
  stored.subscriptions = liveSubscriptions(db, now);
  return stored;
}

ordered_json syncStatusJson(const StoredSyncStatus& stored, bool connected, bool connecting,
                            const ordered_json* downloading,
                            const std::vector<StreamRef>& requestedStreams) {
  const auto requested = [&](const StreamRef& stream) {
    return std::find(requestedStreams.begin(), requestedStreams.end(), stream) !=
           requestedStreams.end();
  };
  const std::vector<StreamSubscription>& subscriptions = stored.subscriptions;
  ordered_json streams = ordered_json::array();
  // Subscriptions come first, whether or not the request asks for them. The second loop adds only
  // streams without a subscription, so a stream that is both is listed here alone, as active and
  // explicit.
  for (const StreamSubscription& subscription : subscriptions) {
    streams.push_back(streamEntry(subscription.stream, requested(subscription.stream), true,
                                  subscription.expiresAt, subscription.lastSyncedAt));
  }
  for (const StreamRef& stream : requestedStreams) {
    const bool subscribed =
        std::any_of(subscriptions.begin(), subscriptions.end(),
                    [&](const StreamSubscription& s) { return s.stream == stream; });
    if (!subscribed) streams.push_back(streamEntry(stream, true, false, {}, {}));
  }

  ordered_json status = {{"connected", connected},
                         {"connecting", connecting},
                         {"priority_status", stored.priorities}};
  // Inserted at this point to keep its place before "streams". With a null pointer the key is left
  // out, not set to null.
  if (downloading != nullptr) status["downloading"] = *downloading;
  status["streams"] = std::move(streams);
  return status;
}

ordered_json syncStatusJson(sqlite3* db, bool connected, bool connecting,
                            const ordered_json* downloading,
                            const std::vector<StreamRef>& requestedStreams, std::int64_t now) {
  return syncStatusJson(readStoredSyncStatus(db, now), connected, connecting, downloading,
                        requestedStreams);
}

const StoredSyncStatus& StoredSyncStatusCache::read(sqlite3* db, std::int64_t now) {
  Statement version(db, "PRAGMA data_version");
  version.step();
  // Taken before the read: if another connection commits during it, the next call sees a different
  // data_version and reads again.
  const Key key{now, sqlite3_total_changes64(db), version.columnInt64(0)};
  if (key_ == key) return stored_;
  // Cleared first, so that a read that throws leaves no key behind and the next call has to read
  // again.
  key_.reset();
  stored_ = readStoredSyncStatus(db, now);
  key_ = key;
  // Refers to the cache's own copy, which a later call may overwrite.
  return stored_;
}

std::int64_t secondsSinceEpoch() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace dz::core
