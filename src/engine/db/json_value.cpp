#include "engine/db/json_value.h"

#include <cmath>
#include <limits>

#include <boost/container_hash/hash.hpp>

#include "engine/db/darireru_error.h"

namespace dz::engine {

std::size_t JsonValue::hash() const {
  std::size_t seed = value_.index();
  std::visit(
      [&seed](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, std::nullptr_t>) {
          // The case alone identifies null.
        } else if constexpr (std::is_same_v<T, double>) {
          // 0.0 == -0.0, so both must hash alike.
          boost::hash_combine(seed, payload == 0.0 ? 0.0 : payload);
        } else if constexpr (std::is_same_v<T, Array>) {
          boost::hash_combine(seed, payload.size());
          for (const auto& element : payload) boost::hash_combine(seed, element.hash());
        } else if constexpr (std::is_same_v<T, Object>) {
          // Entry hashes are summed so that the result does not depend on entry order.
          std::size_t entries = 0;
          for (const auto& [key, element] : payload) {
            std::size_t entry = std::hash<std::string>{}(key);
            boost::hash_combine(entry, element.hash());
            entries += entry;
          }
          boost::hash_combine(seed, entries);
        } else {
          boost::hash_combine(seed, payload);
        }
      },
      value_);
  return seed;
}

namespace {

template <typename Json>
void write(Json& json, const JsonValue& value) {
  std::visit(
      [&json](const auto& payload) {
        using T = std::decay_t<decltype(payload)>;
        if constexpr (std::is_same_v<T, JsonValue::Array>) {
          json = Json::array();
          for (const auto& element : payload) {
            Json encoded;
            write(encoded, element);
            json.push_back(std::move(encoded));
          }
        } else if constexpr (std::is_same_v<T, JsonValue::Object>) {
          json = Json::object();
          for (const auto& [key, element] : payload) write(json[key], element);
        } else if constexpr (std::is_same_v<T, double>) {
          // JSON has no NaN or infinity; writing them as null would silently change the value.
          if (!std::isfinite(payload)) {
            throw DarireruError::operationFailed("Unable to encode non-finite number " +
                                                 std::to_string(payload) + " as JSON");
          }
          json = payload;
        } else {
          json = payload;
        }
      },
      value.value());
}

template <typename Json>
JsonValue read(const Json& json) {
  if (json.is_null()) return JsonValue(nullptr);
  if (json.is_boolean()) return JsonValue(json.template get<bool>());
  if (json.is_number_integer() && !json.is_number_unsigned()) {
    return JsonValue(json.template get<std::int64_t>());
  }
  if (json.is_number_unsigned()) {
    auto number = json.template get<std::uint64_t>();
    if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
      return JsonValue(static_cast<std::int64_t>(number));
    }
    return JsonValue(json.template get<double>());
  }
  if (json.is_number()) return JsonValue(json.template get<double>());
  if (json.is_string()) return JsonValue(json.template get<std::string>());
  if (json.is_array()) {
    JsonValue::Array elements;
    elements.reserve(json.size());
    for (const auto& element : json) elements.push_back(read(element));
    return JsonValue(std::move(elements));
  }
  if (json.is_object()) {
    JsonValue::Object entries;
    for (const auto& [key, element] : json.items()) entries.insert_or_assign(key, read(element));
    return JsonValue(std::move(entries));
  }
  // Binary values and discarded values have no JSON form.
  throw Json::type_error::create(302, "Expected any JSON value", &json);
}

// nlohmann/json runs to_json on the object it is constructing; an exception thrown after that
// object was given contents would leak them. So everything is built on the side and moved in
// only once nothing can fail any more.
template <typename Json>
void encode(Json& json, const JsonValue& value) {
  Json encoded;
  write(encoded, value);
  json = std::move(encoded);
}

}  // namespace

void to_json(nlohmann::json& json, const JsonValue& value) { encode(json, value); }
void to_json(nlohmann::ordered_json& json, const JsonValue& value) { encode(json, value); }
void from_json(const nlohmann::json& json, JsonValue& value) { value = read(json); }
void from_json(const nlohmann::ordered_json& json, JsonValue& value) { value = read(json); }

}  // namespace dz::engine
