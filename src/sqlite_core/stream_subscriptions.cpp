/*
 * Stores the subscriptions an application asks for and reads them back for the sync request. A
 * payload is parsed and checked completely before any statement runs, so a malformed one changes
 * no row. Name and parameter text together identify a row, so writing, deleting and marking must
 * all use the same key text from parametersKey().
 */
#include "sqlite_core/stream_subscriptions.h"

#include <limits>

#include "sqlite_core/core_error.h"
#include "sqlite_core/sql.h"

namespace dz::core {
namespace {

using nlohmann::json;

[[noreturn]] void invalid(std::string_view what, const std::string& reason) {
  throw CoreError("darireru_control: invalid " + std::string(what) + ": " + reason);
}

// Absent and null both give no value; anything else must be an integer within the bounds, which
// are inclusive. A text such as "5" or a fraction such as 1.5 is refused.
std::optional<std::int64_t> optionalInteger(const json& object, const char* key, std::int64_t low,
                                            std::int64_t high, std::string_view what) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return std::nullopt;
  // Large unsigned numbers are tested before the conversion: 18446744073709551615 read as a signed
  // 64-bit value would become -1 and be judged by the wrong number.
  if (found->is_number_integer() && !(found->is_number_unsigned() &&
                                      found->get<std::uint64_t>() > static_cast<std::uint64_t>(high))) {
    const auto value = found->get<std::int64_t>();
    if (value >= low && value <= high) return value;
  }
  invalid(what, std::string("\"") + key + "\" must be an integer from " + std::to_string(low) +
                    " to " + std::to_string(high));
}

}  // namespace

StreamRef parseStreamKey(const json& key, std::string_view what) {
  if (!key.is_object()) invalid(what, "a stream key must be an object");
  const auto name = key.find("name");
  if (name == key.end() || !name->is_string()) invalid(what, "a stream key needs a text \"name\"");
  StreamRef stream{name->get<std::string>(), nullptr};
  const auto params = key.find("params");
  if (params != key.end() && !params->is_null()) {
    if (!params->is_object()) invalid(what, "\"params\" of a stream key must be an object");
    stream.parameters = *params;
  }
  return stream;
}

void changeSubscription(sqlite3* db, std::string_view payload, std::int64_t now) {
  constexpr std::string_view what = "subscriptions payload";
  const json request = json::parse(payload.begin(), payload.end(), nullptr, false);
  // Exactly one member is allowed, so a payload cannot subscribe and unsubscribe at once.
  if (request.is_discarded() || !request.is_object() || request.size() != 1) {
    invalid(what, "expected {\"subscribe\": ...} or {\"unsubscribe\": ...}");
  }
  if (const auto unsubscribe = request.find("unsubscribe"); unsubscribe != request.end()) {
    const StreamRef stream = parseStreamKey(*unsubscribe, what);
    // Removing a subscription that does not exist matches no row and is not an error.
    Statement remove(db, "DELETE FROM ks_stream_subscriptions WHERE name = ? AND parameters = ?");
    remove.bindText(1, stream.name);
    remove.bindText(2, stream.parametersKey());
    remove.step();
    return;
  }
  const auto subscribe = request.find("subscribe");
  if (subscribe == request.end() || !subscribe->is_object()) {
    invalid(what, "expected {\"subscribe\": ...} or {\"unsubscribe\": ...}");
  }
  const auto key = subscribe->find("stream");
  if (key == subscribe->end()) invalid(what, "\"subscribe\" needs a \"stream\"");
  const StreamRef stream = parseStreamKey(*key, what);
  // The upper bound leaves room for `now`, so now + ttl below cannot overflow. At now = 1000, the
  // largest ttl is the 64-bit maximum minus 1000.
  const auto ttl = optionalInteger(*subscribe, "ttl", 0, std::numeric_limits<std::int64_t>::max() - now, what);
  const auto priority = optionalInteger(*subscribe, "priority", 0, 2147483647, what);
  // The update names only expiry and priority, so last_synced_at survives. An omitted ttl or
  // priority is bound as NULL and clears the earlier value.
  Statement store(db,
                  "INSERT INTO ks_stream_subscriptions(name, parameters, expires_at, priority) "
                  "VALUES (?, ?, ?, ?) ON CONFLICT(name, parameters) DO UPDATE SET "
                  "expires_at = excluded.expires_at, priority = excluded.priority");
  store.bindText(1, stream.name);
  store.bindText(2, stream.parametersKey());
  if (ttl) {
    store.bindInt64(3, now + *ttl);
  } else {
    store.bindNull(3);
  }
  if (priority) {
    store.bindInt64(4, *priority);
  } else {
    store.bindNull(4);
  }
  store.step();
}

// The comparison is strict: a subscription with expires_at 100 is live at 99 and gone at 100.
// Expired rows are skipped here, not deleted.
std::vector<StreamSubscription> liveSubscriptions(sqlite3* db, std::int64_t now) {
  std::vector<StreamSubscription> result;
  Statement rows(db,
                 "SELECT name, parameters, expires_at, priority, last_synced_at "
                 "FROM ks_stream_subscriptions WHERE expires_at IS NULL OR expires_at > ? "
                 "ORDER BY name, parameters");
  rows.bindInt64(1, now);
  while (rows.step()) {
    StreamSubscription subscription;
    subscription.stream.name = rows.columnText(0);
    subscription.stream.parameters = json::parse(rows.columnText(1), nullptr, false);
    // Stored text that does not parse reads as null parameters instead of failing the whole list.
    if (subscription.stream.parameters.is_discarded()) subscription.stream.parameters = nullptr;
    if (!rows.columnIsNull(2)) subscription.expiresAt = rows.columnInt64(2);
    // The cast loses nothing for rows written by changeSubscription, whose limit 2147483647 is the
    // largest 32-bit value.
    if (!rows.columnIsNull(3)) subscription.priority = static_cast<std::int32_t>(rows.columnInt64(3));
    if (!rows.columnIsNull(4)) subscription.lastSyncedAt = rows.columnInt64(4);
    result.push_back(std::move(subscription));
  }
  return result;
}

void markStreamsSynced(sqlite3* db, const std::vector<StreamRef>& streams, std::int64_t now) {
  Statement mark(db,
                 "UPDATE ks_stream_subscriptions SET last_synced_at = ? "
                 "WHERE name = ? AND parameters = ?");
  for (const StreamRef& stream : streams) {
    // SQLite refuses to bind to a statement that has been stepped and not reset, so the reset
    // comes first in each round. Streams without a stored subscription match no row and are passed
    // over.
    mark.reset();
    mark.bindInt64(1, now);
    mark.bindText(2, stream.name);
    mark.bindText(3, stream.parametersKey());
    mark.step();
  }
}

}  // namespace dz::core
