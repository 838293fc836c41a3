#pragma once
// DarireruDataType: the value of one SQL parameter, and the conversion of a caller's value of
// any type into it. A statement binds a list of optional values; nullopt binds NULL.
//
// Plain values; safe to pass between threads.
#include <any>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace dz::engine {

using Bytes = std::vector<std::uint8_t>;

// Cases, in order: bool (bound as 0/1), string, int64, int32, double, data (a blob; an empty
// one binds as a zero-length blob, not NULL).
struct DarireruDataType {
  using Value = std::variant<bool, std::string, std::int64_t, std::int32_t, double, Bytes>;
  Value value;

  friend bool operator==(const DarireruDataType&, const DarireruDataType&) = default;
};

// One bound value per SQL parameter position, in order; nullopt binds NULL.
using SqlParameterValues = std::vector<std::optional<DarireruDataType>>;

// Converts a value of any type, tested in this order: bool; text (std::string,
// std::string_view, const char*); std::int64_t; long long (the other 64-bit integer type);
// std::int32_t; double; Bytes. Anything else (float, unsigned integers, dates, lists, an empty
// std::any) throws DarireruError::operationFailed with the message
// "Invalid parameter, expected Bool, String, Int64, Int32, Double or Data".
DarireruDataType toDarireruDataType(const std::any& value);

}  // namespace dz::engine
