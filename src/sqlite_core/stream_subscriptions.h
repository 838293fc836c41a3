#pragma once
// The application's explicit stream subscriptions, kept in ks_stream_subscriptions, and the
// stream keys the core compares and sends.
//
// A stream is named by its name and its parameters: a JSON object, or null when the stream has
// none (null and {} are different streams). Parameters are stored as their JSON text with keys
// sorted, so equal objects give equal texts.
//
// Functions run on the connection they are given, inside the caller's statement.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace dz::core {

struct StreamRef {
  std::string name;
  nlohmann::json parameters;  // an object, or null

  // The stored text of `parameters`.
  std::string parametersKey() const { return parameters.dump(); }
  friend bool operator==(const StreamRef& a, const StreamRef& b) {
    return a.name == b.name && a.parameters == b.parameters;
  }
};

struct StreamSubscription {
  StreamRef stream;
  std::optional<std::int64_t> expiresAt;  // whole seconds since 1970; absent: never
  std::optional<std::int32_t> priority;
  std::optional<std::int64_t> lastSyncedAt;
};

// Reads a stream key as the engine writes it: {"name": text, "params": object (optional)}.
// Throws CoreError naming `what` when it is malformed.
StreamRef parseStreamKey(const nlohmann::json& key, std::string_view what);

// Applies the payload of the "subscriptions" operation:
//   {"subscribe": {"stream": key, "ttl": seconds (optional), "priority": code (optional)}}
//   {"unsubscribe": key}
// Subscribing again replaces the expiry and priority and keeps the last sync time; a subscription
// without "ttl" does not expire. Throws CoreError for a malformed payload (nothing changes).
void changeSubscription(sqlite3* db, std::string_view payload, std::int64_t now);

// The subscriptions that have not expired at `now`, ordered by name and parameters.
std::vector<StreamSubscription> liveSubscriptions(sqlite3* db, std::int64_t now);

// Records `now` as the last sync time of the subscriptions among `streams`.
void markStreamsSynced(sqlite3* db, const std::vector<StreamRef>& streams, std::int64_t now);

}  // namespace dz::core
