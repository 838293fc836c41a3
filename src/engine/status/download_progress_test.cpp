/*
 * Checks the summed download progress through its public interface. A small two-bucket fixture
 * covers ordinary sums and the priority cut-off, an empty progress covers division by zero, and a
 * table of extreme counters covers saturation. The table compares the totals stored at
 * construction with those recomputed by untilPriority().
 */
#include "engine/status/download_progress.h"

#include <gtest/gtest.h>

#include <limits>

namespace dz::engine {
namespace {

constexpr int64_t kMax64 = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin64 = std::numeric_limits<int64_t>::min();
constexpr int32_t kMax32 = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin32 = std::numeric_limits<int32_t>::min();

// The values are priority, atLast, sinceLast and targetCount. Bucket a spans 30 - 10 = 20 with 5
// downloaded, bucket b 4 - 0 = 4 with 2 downloaded, which gives 24 and 7 overall.
IndexedCoreDownloadProgress twoBuckets() {
  return IndexedCoreDownloadProgress(CoreSyncDownloadProgress{{
      {"a", BucketProgress{BucketPriority{1}, 10, 5, 30}},
      {"b", BucketProgress{BucketPriority{3}, 0, 2, 4}},
  }});
}

TEST(SyncStatusModelProgress, SumsAllBucketsAndUpToEachPriority) {
  const IndexedCoreDownloadProgress progress = twoBuckets();
  EXPECT_EQ(progress.totalOperations(), 24);
  EXPECT_EQ(progress.downloadedOperations(), 7);
  EXPECT_FLOAT_EQ(progress.fraction(), 7.0f / 24.0f);

  const struct {
    int32_t priority;
    ProgressCounters expected;
  } cases[] = {
      {0, ProgressCounters(0, 0)},   // higher than every bucket: nothing counts
      {1, ProgressCounters(20, 5)},  // bucket a only
      {2, ProgressCounters(20, 5)},
      {3, ProgressCounters(24, 7)},  // both
      {2147483647, ProgressCounters(24, 7)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.priority);
    EXPECT_EQ(progress.untilPriority(BucketPriority{c.priority}), c.expected);
  }
}

TEST(SyncStatusModelProgress, NoBucketsIsZeroOfZeroWithFractionZero) {
  const IndexedCoreDownloadProgress progress(CoreSyncDownloadProgress{});
  EXPECT_EQ(progress.totalOperations(), 0);
  EXPECT_EQ(progress.downloadedOperations(), 0);
  EXPECT_EQ(progress.fraction(), 0.0f);
  // A nonzero downloaded count with a zero total would divide to infinity if the total were not
  // checked first.
  EXPECT_EQ(ProgressCounters(0, 5).fraction(), 0.0f);
}

// Counters beyond the 32-bit fields must clamp, never overflow (run under UBSan).
TEST(SyncStatusModelProgress, SumsBeyondThirtyTwoBitsSaturate) {
  // In the negative case, bucket a's span already saturates at kMin64 and b adds 0 - 1 = -1, so
  // the sum must saturate again before it is clamped to kMin32. In the last case the total is
  // (kMax32 - 1 - 100) + 1 = kMax32 - 100, which shows that values in range are not rounded.
  const struct {
    const char* why;
    std::map<std::string, BucketProgress> buckets;
    ProgressCounters expected;
  } cases[] = {
      {"each bucket fits, the sum does not",
       {{"a", {BucketPriority{1}, 0, kMax32, kMax32}}, {"b", {BucketPriority{1}, 0, 1, 1}}},
       ProgressCounters(kMax32, kMax32)},
      {"one bucket beyond 32 bits",
       {{"a", {BucketPriority{1}, 0, int64_t{1} << 40, int64_t{1} << 41}}},
       ProgressCounters(kMax32, kMax32)},
      {"target - at_last beyond 64 bits", {{"a", {BucketPriority{1}, kMin64, 0, kMax64}}},
       ProgressCounters(kMax32, 0)},
      {"sums beyond 64 bits",
       {{"a", {BucketPriority{1}, 0, kMax64, kMax64}}, {"b", {BucketPriority{1}, 0, kMax64, kMax64}}},
       ProgressCounters(kMax32, kMax32)},
      {"negative spans clamp low",
       {{"a", {BucketPriority{1}, kMax64, kMin64, kMin64}}, {"b", {BucketPriority{1}, 1, -1, 0}}},
       ProgressCounters(kMin32, kMin32)},
      {"a large and a small bucket still add exactly",
       {{"a", {BucketPriority{1}, 100, 50, kMax32 - 1}}, {"b", {BucketPriority{1}, 0, 1, 1}}},
       ProgressCounters(kMax32 - 100, 51)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    const IndexedCoreDownloadProgress progress(CoreSyncDownloadProgress{c.buckets});
    EXPECT_EQ(ProgressCounters(progress.totalOperations(), progress.downloadedOperations()),
              c.expected);
    // All buckets in the table have priority code 1, so this cut-off leaves none out and must
    // match the overall totals.
    EXPECT_EQ(progress.untilPriority(BucketPriority{1}), c.expected);
  }
}

}  // namespace
}  // namespace dz::engine
