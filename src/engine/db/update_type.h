#pragma once
// UpdateType: the kind of one queued local change, travelling as its text ("PUT", "PATCH",
// "DELETE"). Compared and hashed as the enumeration value, which is one-to-one with the text.
#include <optional>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace dz::engine {

enum class UpdateType {
  put,      // "PUT": the row was inserted or replaced; the entry carries every column
  patch,    // "PATCH": the row was updated; the entry carries the changed columns
  delete_,  // "DELETE": the row was deleted
};

// "PUT", "PATCH" or "DELETE".
std::string_view toString(UpdateType type);

// The value whose text equals `text` exactly (case-sensitive); nullopt for any other text.
std::optional<UpdateType> parseUpdateType(std::string_view text);

// JSON form: the text. Decoding anything but one of the three texts throws
// nlohmann::json::type_error.
void to_json(nlohmann::json& json, UpdateType type);
void from_json(const nlohmann::json& json, UpdateType& type);

}  // namespace dz::engine
