#pragma once
// StreamKey: names one sync stream: its name and, optionally, its parameters. Two keys are equal
// when their names are equal and their parameters are both absent or both present and equal
// (objects compare as maps); hashing uses both, so keys can be map keys.
//
// JSON: {"name": text, "params": object}; "params" is left out when absent and written as {}
// when present but empty. Decoding takes "name" as required and "params" as optional.
//
// A plain value; safe to pass between threads.
#include <cstddef>
#include <optional>
#include <string>

#include "engine/db/json_value.h"

namespace dz::engine {

struct StreamKey {
  std::string name;
  std::optional<JsonValue::Object> params;

  bool operator==(const StreamKey&) const = default;
};

void to_json(nlohmann::ordered_json& json, const StreamKey& key);
void from_json(const nlohmann::json& json, StreamKey& key);

}  // namespace dz::engine

template <>
struct std::hash<dz::engine::StreamKey> {
  std::size_t operator()(const dz::engine::StreamKey& key) const;
};
