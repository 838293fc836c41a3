#pragma once
// BucketPriority: the priority level of a sync bucket as the sync core reports it.
//
// A lower code is a higher priority, and the comparison operators follow the priority, not the
// code: a < b exactly when a's code is greater than b's (priority 0 is the greatest). Equality
// compares codes. A plain value; safe to copy and share between threads.
#include <compare>
#include <cstdint>

#include <nlohmann/json_fwd.hpp>

namespace dz::engine {

struct BucketPriority {
  // Non-negative. Decoding rejects negative codes; code that builds a priority itself must not
  // pass one.
  int32_t priorityCode = 0;

  // The priority the core uses for the status of a complete sync (2^31 - 1).
  static const BucketPriority fullSyncPriority;
  // The priority of a bucket that declares none.
  static const BucketPriority defaultPriority;

  friend constexpr bool operator==(BucketPriority a, BucketPriority b) = default;
  friend constexpr std::strong_ordering operator<=>(BucketPriority a, BucketPriority b) {
    return b.priorityCode <=> a.priorityCode;
  }
};

inline constexpr BucketPriority BucketPriority::fullSyncPriority{2147483647};
inline constexpr BucketPriority BucketPriority::defaultPriority{3};

// JSON: the bare integer. Anything but an integer in 0 ... 2^31 - 1 fails with a
// nlohmann::json::exception.
void from_json(const nlohmann::json& json, BucketPriority& priority);

}  // namespace dz::engine
