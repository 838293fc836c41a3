/*
 * Decodes the core's stream entries and decides whether two descriptions name the same stream.
 * Decoding goes through the status_json helpers, so a bad field throws an error naming its key.
 * Matching compares names first and then walks both parameter trees together, keeping integers and
 * floating-point numbers apart at each depth.
 */
#include "engine/status/sync_stream_status.h"

#include <cstdint>
#include <limits>

#include "engine/status/status_json.h"

namespace dz::engine {
namespace {

using nlohmann::json;

// Compares by value whichever way each integer is stored: a 5 built from a C++ int is signed, a
// parsed 5 is unsigned, and they are equal.
bool sameIntegers(const json& a, const json& b) {
  // nlohmann keeps non-negative integers as unsigned and negative ones as signed.
  if (a.is_number_unsigned() && b.is_number_unsigned()) {
    return a.get<uint64_t>() == b.get<uint64_t>();
  }
  if (!a.is_number_unsigned() && !b.is_number_unsigned()) {
    return a.get<int64_t>() == b.get<int64_t>();
  }
  const json& asSigned = a.is_number_unsigned() ? b : a;
  const json& asUnsigned = a.is_number_unsigned() ? a : b;
  const int64_t value = asSigned.get<int64_t>();
  // The sign test must come first, since -1 cast to unsigned would equal 18446744073709551615.
  return value >= 0 && static_cast<uint64_t>(value) == asUnsigned.get<uint64_t>();
}

// Strict equality of parameter values: nlohmann's own == treats 1 and 1.0 as equal, but two
// streams whose parameters differ that way are different streams.
bool sameValue(const json& a, const json& b) {
  if (a.is_number_integer() && b.is_number_integer()) return sameIntegers(a, b);
  if (a.is_number_float() && b.is_number_float()) return a.get<double>() == b.get<double>();
  if (a.is_number() || b.is_number()) return false;
  if (a.type() != b.type()) return false;
  if (a.is_array()) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (!sameValue(a[i], b[i])) return false;
    }
    return true;
  }
  if (a.is_object()) {
    // Keys are unique, so with equal sizes, finding each key of a in b also proves that b has no
    // extra ones.
    if (a.size() != b.size()) return false;
    for (const auto& [key, value] : a.items()) {
      const auto other = b.find(key);
      if (other == b.end() || !sameValue(value, *other)) return false;
    }
    return true;
  }
  // Strings, booleans and nulls end up here, where nlohmann's == has no number kinds to mix.
  return a == b;
}

std::optional<StreamTime> readTime(const json& object, std::string_view key) {
  const json* value = status_json::optional(object, key);
  if (value == nullptr) return std::nullopt;
  const int64_t seconds = status_json::readInt64(*value, key);
  // The conversion to double is exact up to 2^53 seconds in either direction.
  return StreamTime(std::chrono::duration<double>(static_cast<double>(seconds)));
}

}  // namespace

bool SyncStreamDescription::describesSameStream(const SyncStreamDescription& other) const {
  if (name != other.name) return false;
  if (parameters.has_value() != other.parameters.has_value()) return false;
  return !parameters.has_value() || sameValue(*parameters, *other.parameters);
}

// Fields are written as they are decoded, so after a throw status may hold a mix of old and new
// values.
void from_json(const json& object, SyncStreamStatus& status) {
  namespace sj = status_json;
  sj::requireObject(object, "stream status");
  SyncSubscriptionDescription& subscription = status.subscription;

  const json& name = sj::required(object, "name");
  if (!name.is_string()) {
    throw json::type_error::create(
        302, std::string("'name' must be a string, but is ") + name.type_name(), &name);
  }
  subscription.name = name.get<std::string>();

  // status may be reused, and without this reset an entry lacking parameters would keep the
  // previous ones.
  subscription.parameters.reset();
  if (const json* parameters = sj::optional(object, "parameters")) {
    sj::requireObject(*parameters, "parameters");
    subscription.parameters = *parameters;
  }
  subscription.active = sj::readBool(sj::required(object, "active"), "active");
  subscription.isDefault = sj::readBool(sj::required(object, "is_default"), "is_default");
  subscription.hasExplicitSubscription = sj::readBool(
      sj::required(object, "has_explicit_subscription"), "has_explicit_subscription");
  subscription.expiresAt = readTime(object, "expires_at");
  subscription.lastSyncedAt = readTime(object, "last_synced_at");

  status.progress = sj::required(object, "progress").get<ProgressCounters>();
}

}  // namespace dz::engine
