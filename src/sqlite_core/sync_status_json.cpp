#include "sqlite_core/sync_status_json.h"

#include <algorithm>
#include <chrono>

#include "sqlite_core/sql.h"

namespace dz::core {
namespace {

using nlohmann::ordered_json;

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

ordered_json syncStatusJson(sqlite3* db, bool connected, bool connecting,
                            const ordered_json* downloading,
                            const std::vector<StreamRef>& requestedStreams, std::int64_t now) {
  ordered_json priorities = ordered_json::array();
  Statement entries(db, "SELECT priority, last_synced_at FROM ks_sync_status ORDER BY priority");
  while (entries.step()) {
    priorities.push_back({{"priority", entries.columnInt64(0)},
                          {"last_synced_at", entries.columnInt64(1)},
                          {"has_synced", true}});
  }

  const auto requested = [&](const StreamRef& stream) {
    return std::find(requestedStreams.begin(), requestedStreams.end(), stream) !=
           requestedStreams.end();
  };
  ordered_json streams = ordered_json::array();
  const std::vector<StreamSubscription> subscriptions = liveSubscriptions(db, now);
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
                         {"priority_status", std::move(priorities)}};
  if (downloading != nullptr) status["downloading"] = *downloading;
  status["streams"] = std::move(streams);
  return status;
}

std::int64_t secondsSinceEpoch() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace dz::core
