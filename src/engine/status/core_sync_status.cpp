/*
 * Decodes the core's status JSON into plain structs, from the outer status down to entries,
 * buckets and streams. nlohmann::json finds these from_json overloads through get<T>(), so
 * decoding a whole status runs the nested decoders by itself. Required keys go through
 * sj::required and optional ones through sj::optional, whose null result leaves the field empty.
 * An exception from a nested decoder passes straight through, so a target filled in place may then
 * be half decoded.
 */
#include "engine/status/core_sync_status.h"

#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/status/status_json.h"

namespace dz::engine {
namespace sj = status_json;
using nlohmann::json;

namespace {

const json& requiredArray(const json& object, std::string_view key) {
  const json& value = sj::required(object, key);
  // The message names the key: an object under "streams" gives "'streams' must be an array, but is
  // object".
  if (!value.is_array()) {
    throw json::type_error::create(
        302, "'" + std::string(key) + "' must be an array, but is " + value.type_name(), &value);
  }
  return value;
}

}  // namespace

void from_json(const json& object, PriorityStatusEntry& entry) {
  sj::requireObject(object, "priority status");
  entry.priority = sj::required(object, "priority").get<BucketPriority>();
  // Cleared first, because a reused target may hold an earlier time and an absent key assigns
  // nothing.
  entry.lastSyncedAt.reset();
  if (const json* time = sj::optional(object, "last_synced_at")) {
    entry.lastSyncedAt =
        std::chrono::sys_seconds(std::chrono::seconds(sj::readInt64(*time, "last_synced_at")));
  }
  entry.hasSynced.reset();
  if (const json* synced = sj::optional(object, "has_synced")) {
    entry.hasSynced = sj::readBool(*synced, "has_synced");
  }
}

void from_json(const json& object, BucketProgress& progress) {
  sj::requireObject(object, "bucket progress");
  progress.priority = sj::required(object, "priority").get<BucketPriority>();
  progress.atLast = sj::readInt64(sj::required(object, "at_last"), "at_last");
  progress.sinceLast = sj::readInt64(sj::required(object, "since_last"), "since_last");
  progress.targetCount = sj::readInt64(sj::required(object, "target_count"), "target_count");
}

void from_json(const json& object, CoreSyncDownloadProgress& progress) {
  sj::requireObject(object, "downloading");
  const json& buckets = sj::required(object, "buckets");
  sj::requireObject(buckets, "buckets");
  // emplace never overwrites, so without this a reused target would keep its old counters for
  // names it already holds.
  progress.buckets.clear();
  for (const auto& [name, bucket] : buckets.items()) {
    progress.buckets.emplace(name, bucket.get<BucketProgress>());
  }
}

void from_json(const json& object, CoreDownloadSyncStatus& status) {
  sj::requireObject(object, "status");
  status.connected = sj::readBool(sj::required(object, "connected"), "connected");
  status.connecting = sj::readBool(sj::required(object, "connecting"), "connecting");
  status.priorityStatus =
      requiredArray(object, "priority_status").get<std::vector<PriorityStatusEntry>>();
  status.downloading.reset();
  if (const json* downloading = sj::optional(object, "downloading")) {
    status.downloading = downloading->get<CoreSyncDownloadProgress>();
  }
  status.streams = requiredArray(object, "streams").get<std::vector<SyncStreamStatus>>();
}

}  // namespace dz::engine
