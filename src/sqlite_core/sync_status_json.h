#pragma once
// The status JSON the core reports, in its UpdateSyncStatus instructions and from
// darireru_offline_sync_status():
//   {"connected": bool, "connecting": bool,
//    "priority_status": [{"priority", "last_synced_at", "has_synced": true}...],
//    "downloading": {"buckets": {...}} (only while a download runs),
//    "streams": [{"progress": {"total", "downloaded"}, "name", "parameters", "active",
//                 "is_default", "has_explicit_subscription", "expires_at", "last_synced_at"}...]}
// "priority_status" holds one entry per completed sync stored in ks_sync_status, highest priority
// (lowest code) first; times are whole seconds since 1970 (UTC). "streams" lists the live
// explicit subscriptions and the streams of the running request, each once; a stream is
// "active" when the running request asks for it. Per-stream progress is not tracked (0 of 0).
#include <cstdint>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "sqlite_core/stream_subscriptions.h"

namespace dz::core {

// What the status reads from the database at `now`: the completed syncs ("priority_status")
// and the live explicit subscriptions.
struct StoredSyncStatus {
  nlohmann::ordered_json priorities = nlohmann::ordered_json::array();
  std::vector<StreamSubscription> subscriptions;
};

// Reads it. Throws CoreError.
StoredSyncStatus readStoredSyncStatus(sqlite3* db, std::int64_t now);

// The status JSON from what was read. `downloading` may be null (no download).
nlohmann::ordered_json syncStatusJson(const StoredSyncStatus& stored, bool connected,
                                      bool connecting, const nlohmann::ordered_json* downloading,
                                      const std::vector<StreamRef>& requestedStreams);

// Both in one. Throws CoreError.
nlohmann::ordered_json syncStatusJson(sqlite3* db, bool connected, bool connecting,
                                      const nlohmann::ordered_json* downloading,
                                      const std::vector<StreamRef>& requestedStreams,
                                      std::int64_t now);

// Keeps the last StoredSyncStatus a connection read and reads it again only when it may have
// changed: at another second (subscriptions expire by the clock), after any row this connection
// changed since (sqlite3_total_changes64, rolled-back changes included) or after a commit of
// another connection (PRAGMA data_version). A download reports its status after each line, and
// most lines change nothing it reads. Holds no statement (a statement kept by the core's state
// would keep its connection from closing); one per connection, not thread-safe.
class StoredSyncStatusCache {
 public:
  const StoredSyncStatus& read(sqlite3* db, std::int64_t now);

 private:
  struct Key {
    std::int64_t now = 0;
    sqlite3_int64 changes = 0;
    std::int64_t dataVersion = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  std::optional<Key> key_;
  StoredSyncStatus stored_;
};

// The current time in whole seconds since 1970 (UTC).
std::int64_t secondsSinceEpoch();

}  // namespace dz::core
