#include "engine/db/darireru_data_type.h"

#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/db/darireru_error.h"

namespace dz::engine {

namespace {

// std::int64_t is `long` on this platform; whichever of long and long long it is not is the
// other 64-bit integer type, which converts the same way.
using OtherInt64 = std::conditional_t<std::is_same_v<std::int64_t, long>, long long, long>;
static_assert(sizeof(OtherInt64) == 8);

template <typename T, typename V>
DarireruDataType make(V&& value) {
  return DarireruDataType{DarireruDataType::Value(std::in_place_type<T>, std::forward<V>(value))};
}

}  // namespace

DarireruDataType toDarireruDataType(const std::any& value) {
  if (const auto* v = std::any_cast<bool>(&value)) return make<bool>(*v);
  if (const auto* v = std::any_cast<std::string>(&value)) return make<std::string>(*v);
  if (const auto* v = std::any_cast<std::string_view>(&value)) return make<std::string>(*v);
  if (const auto* v = std::any_cast<const char*>(&value); v && *v) return make<std::string>(*v);
  if (const auto* v = std::any_cast<std::int64_t>(&value)) return make<std::int64_t>(*v);
  if (const auto* v = std::any_cast<OtherInt64>(&value)) return make<std::int64_t>(*v);
  if (const auto* v = std::any_cast<std::int32_t>(&value)) return make<std::int32_t>(*v);
  if (const auto* v = std::any_cast<double>(&value)) return make<double>(*v);
  if (const auto* v = std::any_cast<Bytes>(&value)) return make<Bytes>(*v);
  throw DarireruError::operationFailed(
      "Invalid parameter, expected Bool, String, Int64, Int32, Double or Data");
}

}  // namespace dz::engine
