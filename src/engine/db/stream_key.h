#pragma once
// StreamKey: names one sync stream: its name and, optionally, its parameters. Two keys are equal
// when their names are equal and their parameters are both absent or both present and equal
// (objects compare as maps); hashing uses both, so keys can be map keys.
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

}  // namespace dz::engine

template <>
struct std::hash<dz::engine::StreamKey> {
  std::size_t operator()(const dz::engine::StreamKey& key) const;
};
