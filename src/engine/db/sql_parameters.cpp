/*
 * Turns call-site parameters into the values to bind, one result per parameter in the same order.
 */
#include "engine/db/sql_parameters.h"

namespace dz::engine {

std::optional<DarireruDataType> SqlParameter::convert() const {
  if (const auto* value = std::get_if<DarireruDataType>(&value_)) return *value;
  if (const auto* value = std::get_if<std::any>(&value_)) return toDarireruDataType(*value);
  // Neither alternative matched, so the parameter was built from nullopt, nullptr or an empty
  // optional.
  return std::nullopt;
}

SqlParameterValues convertParameters(const SqlParameters& parameters) {
  SqlParameterValues values;
  values.reserve(parameters.size());
  for (const auto& parameter : parameters) values.push_back(parameter.convert());
  return values;
}

}  // namespace dz::engine
