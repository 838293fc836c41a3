/*
 * Reads one money or count column of a query row. Each function fetches the stored value and looks
 * at its type: NULL and an unusable value both give nullopt, and only the second raises the
 * caller's flag.
 */
#include "store/amount_columns.h"

#include <cmath>

#include "model/money_amount.h"

namespace dz::store {

using Type = engine::StoredValue::Type;

std::optional<double> readAmountColumn(const engine::SqlCursor& cursor, std::string_view column,
                                       bool& unreadable) {
  const engine::StoredValue value = cursor.getStoredValue(column);
  if (value.type == Type::null) return std::nullopt;
  // Both number types are judged and returned through value.real, so an integer's value must be
  // there as a double too.
  if ((value.type == Type::integer || value.type == Type::real) &&
      model::isMoneyAmount(value.real)) {
    return value.real;
  }
  // The flag is set but never cleared, so one flag can gather the result of several columns; the
  // caller starts it at false.
  unreadable = true;
  return std::nullopt;
}

std::optional<std::int64_t> readCountColumn(const engine::SqlCursor& cursor,
                                            std::string_view column, bool& unreadable) {
  const engine::StoredValue value = cursor.getStoredValue(column);
  switch (value.type) {
    case Type::null:
      return std::nullopt;
    case Type::integer:
      return value.integer;
    // 3.0 gives 3. A fraction such as 2.5 fails the first test, an infinity the second and a NaN
    // both, so the cast never meets a value outside the int64 range.
    case Type::real:
      // Within ±2^53 every whole double converts exactly.
      if (std::trunc(value.real) == value.real && std::fabs(value.real) < 0x1p53) {
        return static_cast<std::int64_t>(value.real);
      }
      break;
    default:
      break;
  }
  unreadable = true;
  return std::nullopt;
}

}  // namespace dz::store
