#pragma once
// Sync streams as the sync core reports them in its status: which named streams exist, whether
// they are subscribed, and how far each one has come. Plain values, decoded only.
#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/status/progress_with_operations.h"

namespace dz::engine {

// A point in time kept as double-precision seconds since 1970-01-01T00:00:00Z.
using StreamTime =
    std::chrono::time_point<std::chrono::system_clock, std::chrono::duration<double>>;

// What names a sync stream: its name and its optional parameters (a JSON object).
struct SyncStreamDescription {
  std::string name;
  std::optional<nlohmann::json> parameters;

  // True when the names are equal and the parameters are both absent, or both present and equal
  // value for value with the kinds kept apart: the integer 1 differs from the number 1.0, and a
  // NaN equals nothing. Key order does not matter.
  bool describesSameStream(const SyncStreamDescription& other) const;
};

// A stream's subscription state in the core.
struct SyncSubscriptionDescription : SyncStreamDescription {
  bool active = false;
  bool isDefault = false;
  bool hasExplicitSubscription = false;
  std::optional<StreamTime> expiresAt;
  std::optional<StreamTime> lastSyncedAt;

  // The stream has completed a sync at least once.
  bool hasSynced() const { return lastSyncedAt.has_value(); }
};

struct SyncStreamStatus {
  // Absent when no download is running (see SyncStatusData::syncStreams()).
  std::optional<ProgressCounters> progress;
  SyncSubscriptionDescription subscription;
};

// JSON: one flat object holding the subscription's keys ("name", "parameters", "active",
// "is_default", "has_explicit_subscription", "expires_at", "last_synced_at") beside "progress".
// "progress" is required (not null) even though the decoded field is optional. Times are whole
// seconds since 1970 as JSON integers; absent and null mean absent. Failures throw
// nlohmann::json::exception.
void from_json(const nlohmann::json& json, SyncStreamStatus& status);

}  // namespace dz::engine
