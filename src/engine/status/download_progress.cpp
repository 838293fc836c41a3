/*
 * Folds the per-bucket counters into one total and one downloaded count in saturating 64-bit
 * steps, narrowing to 32 bits only at the end; the constructor does so once for all buckets,
 * untilPriority() again on each call.
 */
#include "engine/status/download_progress.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace dz::engine {
namespace {

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();

int64_t saturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  // A sum overflows only when both operands share a sign, so the sign of b tells which limit was
  // passed.
  if (__builtin_add_overflow(a, b, &sum)) return b > 0 ? kMax64 : kMin64;
  return sum;
}

int64_t saturatingSubtract(int64_t a, int64_t b) {
  int64_t difference = 0;
  // Subtracting a negative b can overflow only upwards, a positive b only downwards.
  if (__builtin_sub_overflow(a, b, &difference)) return b < 0 ? kMax64 : kMin64;
  return difference;
}

int32_t clampTo32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace

ProgressCounters sumBucketProgress(const std::map<std::string, BucketProgress>& buckets,
                                   std::optional<BucketPriority> untilPriority) {
  int64_t total = 0;
  int64_t downloaded = 0;
  for (const auto& [name, bucket] : buckets) {
    if (untilPriority && bucket.priority.priorityCode > untilPriority->priorityCode) continue;
    total = saturatingAdd(total, saturatingSubtract(bucket.targetCount, bucket.atLast));
    downloaded = saturatingAdd(downloaded, bucket.sinceLast);
  }
  return ProgressCounters(clampTo32(total), clampTo32(downloaded));
}

// totals_ is summed from inner_, not from the moved-from parameter, so inner_ must stay declared
// first.
IndexedCoreDownloadProgress::IndexedCoreDownloadProgress(CoreSyncDownloadProgress inner)
    : inner_(std::move(inner)), totals_(sumBucketProgress(inner_.buckets)) {}

ProgressCounters IndexedCoreDownloadProgress::untilPriority(BucketPriority priority) const {
  return sumBucketProgress(inner_.buckets, priority);
}

}  // namespace dz::engine
