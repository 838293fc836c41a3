/*
 * Derives the fraction from the two virtual counts, so a subclass supplies only those, and fills
 * plain counters from a JSON object.
 */
#include "engine/status/progress_with_operations.h"

#include <nlohmann/json.hpp>

#include "engine/status/status_json.h"

namespace dz::engine {

float ProgressWithOperations::fraction() const {
  const int32_t total = totalOperations();
  // Without this check 5 of 0 would give infinity and 0 of 0 NaN.
  if (total == 0) return 0.0f;
  return static_cast<float>(downloadedOperations()) / static_cast<float>(total);
}

void from_json(const nlohmann::json& json, ProgressCounters& counters) {
  status_json::requireObject(json, "progress");
  counters.total = status_json::readInt32(status_json::required(json, "total"), "total");
  counters.downloaded =
      status_json::readInt32(status_json::required(json, "downloaded"), "downloaded");
}

}  // namespace dz::engine
