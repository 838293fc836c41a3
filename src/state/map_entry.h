#pragma once
// Reading the per-customer maps of the app state, where a missing entry means an empty one.
#include <map>
#include <string>

namespace dz::state {

// A copy of map[key], or a default-made value (an empty map, an empty text, 0) when absent.
template <typename Value>
Value entryOr(const std::map<std::string, Value>& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? Value{} : found->second;
}

}  // namespace dz::state
