#include "engine/db/stream_key.h"

namespace dz::engine {

// nlohmann/json runs to_json on the value it is constructing, and an exception leaves that
// value undestroyed: the key is built on the side (its parameters may hold a non-finite number,
// which throws) and moved in only once nothing can fail any more.
void to_json(nlohmann::ordered_json& json, const StreamKey& key) {
  nlohmann::ordered_json encoded = nlohmann::ordered_json::object();
  encoded["name"] = key.name;
  if (key.params) {
    nlohmann::ordered_json params = nlohmann::ordered_json::object();
    for (const auto& [name, value] : *key.params) params[name] = value;
    encoded["params"] = std::move(params);
  }
  json = std::move(encoded);
}

void from_json(const nlohmann::json& json, StreamKey& key) {
  key.name = json.at("name").get<std::string>();
  const auto params = json.find("params");
  if (params != json.end() && !params->is_null()) {
    key.params = params->get<JsonValue::Object>();
  } else {
    key.params.reset();
  }
}

}  // namespace dz::engine


std::size_t std::hash<dz::engine::StreamKey>::operator()(const dz::engine::StreamKey& key) const {
  std::size_t seed = std::hash<std::string>{}(key.name);
  // Absent and empty parameters differ, so the presence takes part in the hash.
  std::size_t params = key.params ? dz::engine::JsonValue(*key.params).hash() + 1 : 0;
  seed ^= params + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
