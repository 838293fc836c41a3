/*
 * Renders credentials as text and converts them to and from JSON; unlike the text, the JSON
 * carries the token readably.
 */
#include "engine/db/credentials.h"

#include <nlohmann/json.hpp>

namespace dz::engine {

std::string DarireruCredentials::description() const {
  return "DarireruCredentials<endpoint: " + endpoint + ")>";
}

}  // namespace dz::engine

void nlohmann::adl_serializer<dz::engine::DarireruCredentials>::to_json(
    nlohmann::json& json, const dz::engine::DarireruCredentials& credentials) {
  json = nlohmann::json{{"endpoint", credentials.endpoint}, {"token", credentials.token}};
}

// Returns a new value instead of filling one in, as the type has no default constructor; a round
// trip drops userId.
dz::engine::DarireruCredentials
nlohmann::adl_serializer<dz::engine::DarireruCredentials>::from_json(const nlohmann::json& json) {
  return dz::engine::DarireruCredentials(json.at("endpoint").get<std::string>(),
                                         json.at("token").get<std::string>());
}
