/*
 * Decodes a priority from a bare JSON integer, rejecting negative codes.
 */
#include "engine/status/bucket_priority.h"

#include <string>

#include <nlohmann/json.hpp>

#include "engine/status/status_json.h"

namespace dz::engine {

void from_json(const nlohmann::json& json, BucketPriority& priority) {
  const int32_t code = status_json::readInt32(json, "priority");
  if (code < 0) {
    throw nlohmann::json::out_of_range::create(
        406, "'priority' is " + std::to_string(code) + ", but must not be negative", &json);
  }
  // Assigned last, so a rejected code leaves the caller's value unchanged.
  priority.priorityCode = code;
}

}  // namespace dz::engine
