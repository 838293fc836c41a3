/*
 * Converts update types to and from their text through one table searched in both directions, so
 * the two conversions cannot disagree; the JSON functions build on them.
 */
#include "engine/db/update_type.h"

#include <array>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

namespace dz::engine {

namespace {

constexpr std::array<std::pair<UpdateType, std::string_view>, 3> kTexts{{
    {UpdateType::put, "PUT"},
    {UpdateType::patch, "PATCH"},
    {UpdateType::delete_, "DELETE"},
}};

}  // namespace

std::string_view toString(UpdateType type) {
  for (const auto& [value, text] : kTexts) {
    if (value == type) return text;
  }
  // Reached only by a value outside the table, such as one made by a cast.
  return {};
}

std::optional<UpdateType> parseUpdateType(std::string_view text) {
  for (const auto& [value, candidate] : kTexts) {
    if (candidate == text) return value;
  }
  return std::nullopt;
}

void to_json(nlohmann::json& json, UpdateType type) { json = std::string(toString(type)); }

void from_json(const nlohmann::json& json, UpdateType& type) {
  // JSON that is not a string already throws type_error here.
  const auto text = json.get<std::string>();
  const auto parsed = parseUpdateType(text);
  if (!parsed) {
    throw nlohmann::json::type_error::create(
        302, "Cannot initialize UpdateType from invalid String value " + text, &json);
  }
  // Assigned only after a successful parse, so a failed decode leaves the caller's value
  // unchanged.
  type = *parsed;
}

}  // namespace dz::engine
