#pragma once
// JsonValue: any JSON value, where the engine carries free-form JSON (sync parameters, the row
// data of queued changes). Compared and hashed by value: the case must match (the integer 1
// and the double 1.0 differ), doubles compare numerically, arrays element by element, objects
// as maps regardless of the order their keys were added in.
//
// Encodes to and decodes from JSON through nlohmann/json (to_json/from_json below). A plain
// value; safe to pass between threads.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

namespace dz::engine {

class JsonValue {
 public:
  using Array = std::vector<JsonValue>;
  using Object = std::map<std::string, JsonValue>;
  // Cases in declaration order: string, int, double, bool, null, array, object.
  using Value = std::variant<std::string, std::int64_t, double, bool, std::nullptr_t, Array, Object>;

  JsonValue() : value_(nullptr) {}
  JsonValue(std::nullptr_t) : value_(nullptr) {}
  JsonValue(std::string text) : value_(std::move(text)) {}
  JsonValue(const char* text) : value_(std::string(text)) {}
  JsonValue(std::int64_t number) : value_(number) {}
  JsonValue(int number) : value_(std::int64_t{number}) {}
  JsonValue(double number) : value_(number) {}
  JsonValue(bool flag) : value_(flag) {}
  JsonValue(Array elements) : value_(std::move(elements)) {}
  JsonValue(Object entries) : value_(std::move(entries)) {}

  const Value& value() const { return value_; }
  bool isNull() const { return std::holds_alternative<std::nullptr_t>(value_); }

  friend bool operator==(const JsonValue& a, const JsonValue& b) { return a.value_ == b.value_; }

  // Order-independent for objects: equal values hash alike.
  std::size_t hash() const;

 private:
  Value value_;
};

// Writes the plain JSON value (no wrapper); null inside an object is written, not omitted. A
// NaN or infinite double has no JSON form and throws DarireruError::operationFailed.
void to_json(nlohmann::json& json, const JsonValue& value);
void to_json(nlohmann::ordered_json& json, const JsonValue& value);

// Reads one JSON value, trying null, boolean, an integer that fits 64 bits, any other number,
// string, array and object in that order. Any other kind of value throws
// nlohmann::json::type_error "Expected any JSON value".
void from_json(const nlohmann::json& json, JsonValue& value);
void from_json(const nlohmann::ordered_json& json, JsonValue& value);

}  // namespace dz::engine

template <>
struct std::hash<dz::engine::JsonValue> {
  std::size_t operator()(const dz::engine::JsonValue& value) const { return value.hash(); }
};
