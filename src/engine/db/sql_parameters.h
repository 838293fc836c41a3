#pragma once
// SqlParameter: one value a caller binds to a "?" of a statement, as written at the call site:
//
//   context.execute("INSERT INTO t (id, qty, note) VALUES (?, ?, ?)", {id, 3, std::nullopt});
//
// nullopt, nullptr and an empty std::optional bind NULL; a DarireruDataType, or a value of a
// type that supplies its own (DarireruDataTypeConvertible), binds that; any other value is
// converted by toDarireruDataType when the statement runs, so a value of an unsupported type
// (float, unsigned, a list) fails that statement, before anything is bound or run.
//
// Plain values; safe to pass between threads when the values they hold are.
#include <any>
#include <concepts>
#include <cstddef>
#include <optional>
#include <type_traits>
#include <variant>
#include <vector>

#include "engine/db/darireru_data_type.h"

namespace dz::engine {

// A type that knows its own SQL value.
template <typename T>
concept DarireruDataTypeConvertible = requires(const T& value) {
  { value.toDarireruDataType() } -> std::convertible_to<DarireruDataType>;
};

namespace detail {
template <typename T>
inline constexpr bool isOptional = false;
template <typename T>
inline constexpr bool isOptional<std::optional<T>> = true;
}  // namespace detail

class SqlParameter {
 public:
  SqlParameter(std::nullopt_t) {}
  SqlParameter(std::nullptr_t) {}
  SqlParameter(DarireruDataType value) : value_(std::move(value)) {}

  template <DarireruDataTypeConvertible T>
  SqlParameter(const T& value) : value_(DarireruDataType(value.toDarireruDataType())) {}

  template <typename T>
  SqlParameter(const std::optional<T>& value) {
    if (value) *this = SqlParameter(*value);
  }

  template <typename T>
    requires(!DarireruDataTypeConvertible<std::decay_t<T>> &&
             !detail::isOptional<std::decay_t<T>> &&
             !std::is_same_v<std::decay_t<T>, SqlParameter> &&
             !std::is_same_v<std::decay_t<T>, DarireruDataType> &&
             !std::is_same_v<std::decay_t<T>, std::nullopt_t> &&
             !std::is_same_v<std::decay_t<T>, std::nullptr_t>)
  SqlParameter(T&& value) : value_(std::any(std::decay_t<T>(std::forward<T>(value)))) {}

  // The bound value: nullopt for NULL. Throws DarireruError::operationFailed for a value of an
  // unsupported type.
  std::optional<DarireruDataType> convert() const;

 private:
  std::variant<std::monostate, DarireruDataType, std::any> value_;
};

using SqlParameters = std::vector<SqlParameter>;

// Converts every parameter in order; the first unsupported one throws.
SqlParameterValues convertParameters(const SqlParameters& parameters);

}  // namespace dz::engine
