#include "engine/db/stream_key.h"


std::size_t std::hash<dz::engine::StreamKey>::operator()(const dz::engine::StreamKey& key) const {
  std::size_t seed = std::hash<std::string>{}(key.name);
  // Absent and empty parameters differ, so the presence takes part in the hash.
  std::size_t params = key.params ? dz::engine::JsonValue(*key.params).hash() + 1 : 0;
  seed ^= params + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
  return seed;
}
