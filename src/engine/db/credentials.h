#pragma once
// DarireruCredentials: what the application's connector answers when the sync client asks how
// to reach the sync service: the service's base URL and a bearer token for it.
//
// A plain value; compared by value, freely copied between threads.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace dz::engine {

struct DarireruCredentials {
  DarireruCredentials(std::string endpoint, std::string token)
      : endpoint(std::move(endpoint)), token(std::move(token)) {}

  std::string endpoint;  // base URL of the sync service
  std::string token;     // bearer token for the sync service
  // Never set by the constructor and never part of the JSON form or the description.
  std::optional<std::string> userId;

  // "DarireruCredentials<endpoint: " + endpoint + ")>". The token is never shown.
  std::string description() const;

  bool operator==(const DarireruCredentials&) const = default;
};

}  // namespace dz::engine

// JSON form: exactly {"endpoint": text, "token": text}. Decoding throws nlohmann::json's
// exception when either key is missing or is not text.
template <>
struct nlohmann::adl_serializer<dz::engine::DarireruCredentials> {
  static void to_json(nlohmann::json& json, const dz::engine::DarireruCredentials& credentials);
  static dz::engine::DarireruCredentials from_json(const nlohmann::json& json);
};
