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
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "sqlite_core/stream_subscriptions.h"

namespace dz::core {

// `downloading` may be null (no download). Throws CoreError.
nlohmann::ordered_json syncStatusJson(sqlite3* db, bool connected, bool connecting,
                                      const nlohmann::ordered_json* downloading,
                                      const std::vector<StreamRef>& requestedStreams,
                                      std::int64_t now);

// The current time in whole seconds since 1970 (UTC).
std::int64_t secondsSinceEpoch();

}  // namespace dz::core
