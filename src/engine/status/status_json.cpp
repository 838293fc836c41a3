/*
 * Turns single JSON values into C++ scalars under strict type and range rules. A decoder checks
 * the container with requireObject, fetches a member through required or optional, and passes it
 * to a typed reader. The key travels along just to word the error.
 */
#include "engine/status/status_json.h"

#include <limits>
#include <string>

namespace dz::engine::status_json {
namespace {

using nlohmann::json;

[[noreturn]] void wrongType(const json& value, std::string_view key, std::string_view expected) {
  throw json::type_error::create(
      302, "'" + std::string(key) + "' must be " + std::string(expected) + ", but is " +
               value.type_name(),
      &value);
}

[[noreturn]] void outOfRange(const json& value, std::string_view key, std::string_view range) {
  throw json::out_of_range::create(
      406, "'" + std::string(key) + "' is " + value.dump() + ", outside " + std::string(range),
      &value);
}

}  // namespace

void requireObject(const json& value, std::string_view what) {
  if (!value.is_object()) wrongType(value, what, "an object");
}

const json& required(const json& object, std::string_view key) {
  // at() throws out_of_range 403 "key '<key>' not found" for a missing key.
  return object.at(std::string(key));
}

// The pointer refers into object, so it must not outlive it or a change to it.
const json* optional(const json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end() || found->is_null()) return nullptr;
  return &*found;
}

bool readBool(const json& value, std::string_view key) {
  if (!value.is_boolean()) wrongType(value, key, "a boolean");
  return value.get<bool>();
}

int64_t readInt64(const json& value, std::string_view key) {
  // is_number_integer() is also true for unsigned storage, so this case goes first; otherwise
  // 9223372036854775808 would wrap to a negative number.
  if (value.is_number_unsigned()) {
    const auto number = value.get<uint64_t>();
    if (number > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) {
      outOfRange(value, key, "the 64-bit integer range");
    }
    return static_cast<int64_t>(number);
  }
  if (!value.is_number_integer()) wrongType(value, key, "an integer");
  return value.get<int64_t>();
}

int32_t readInt32(const json& value, std::string_view key) {
  const int64_t number = readInt64(value, key);
  // 2147483648 passes readInt64 and is stopped here, before the narrowing cast could change it.
  if (number < std::numeric_limits<int32_t>::min() ||
      number > std::numeric_limits<int32_t>::max()) {
    outOfRange(value, key, "the 32-bit integer range");
  }
  return static_cast<int32_t>(number);
}

}  // namespace dz::engine::status_json
