#pragma once
// The sync core's download status, decoded from the JSON it reports in its status instructions
// and from its offline status function. Plain values, decoded only, never written.
//
// Decoding is strict: a required key that is missing or null, a value of the wrong JSON type, a
// priority that is not an integer in 0 ... 2^31 - 1 and a counter that does not fit its field
// fail with a nlohmann::json::exception (out_of_range 403 "key 'streams' not found" and the
// like). Decode with `nlohmann::json::parse(text).get<CoreDownloadSyncStatus>()`.
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/status/bucket_priority.h"
#include "engine/status/sync_stream_status.h"

namespace dz::engine {

// How far the sync of one priority has come.
// JSON: "priority" (required), "last_synced_at" (whole seconds since 1970, optional),
// "has_synced" (optional bool); null counts as absent.
struct PriorityStatusEntry {
  BucketPriority priority;
  std::optional<std::chrono::sys_seconds> lastSyncedAt;
  std::optional<bool> hasSynced;

  friend bool operator==(const PriorityStatusEntry&, const PriorityStatusEntry&) = default;
};

// Operation counters of one bucket. JSON: "priority", "at_last", "since_last",
// "target_count", all required.
struct BucketProgress {
  BucketPriority priority;
  // Operations the bucket held at the last completed sync.
  int64_t atLast = 0;
  // Operations downloaded since then.
  int64_t sinceLast = 0;
  // Operations the bucket will hold when this sync completes.
  int64_t targetCount = 0;

  friend bool operator==(const BucketProgress&, const BucketProgress&) = default;
};

// A running download. JSON: {"buckets": {name: BucketProgress, ...}}, required.
struct CoreSyncDownloadProgress {
  std::map<std::string, BucketProgress> buckets;
};

// The core's whole status. A default-made value is the empty status: not connected, not
// connecting, no priority entries, no download, no streams.
struct CoreDownloadSyncStatus {
  bool connected = false;
  bool connecting = false;
  // In the order the core reports them.
  std::vector<PriorityStatusEntry> priorityStatus;
  // Absent (or null in JSON) when no download is running.
  std::optional<CoreSyncDownloadProgress> downloading;
  // Required in JSON; [] is fine. In the order the core reports them.
  std::vector<SyncStreamStatus> streams;
};

void from_json(const nlohmann::json& json, PriorityStatusEntry& entry);
void from_json(const nlohmann::json& json, BucketProgress& progress);
void from_json(const nlohmann::json& json, CoreSyncDownloadProgress& progress);
void from_json(const nlohmann::json& json, CoreDownloadSyncStatus& status);

}  // namespace dz::engine
