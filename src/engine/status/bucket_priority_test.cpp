/*
 * Checks that priorities order inversely to their codes, and that the constants and the JSON form
 * carry the expected numbers.
 */
#include "engine/status/bucket_priority.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <nlohmann/json.hpp>

namespace dz::engine {
namespace {

TEST(SyncStatusModelPriority, LowerCodeIsHigherPriority) {
  const BucketPriority p0{0}, p1{1}, p3{3}, full{2147483647};
  EXPECT_GT(p0, p1);
  EXPECT_GT(p1, p3);
  EXPECT_GT(p3, full);
  EXPECT_LT(full, p0);
  EXPECT_GE(p1, BucketPriority{1});
  EXPECT_EQ(p3, BucketPriority::defaultPriority);
  EXPECT_NE(p3, p1);

  // Ascending order means lowest priority first, so the codes come out descending: 2147483647, 3,
  // 1, 0.
  std::vector<BucketPriority> sorted{p3, full, p0, p1};
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(sorted, (std::vector<BucketPriority>{full, p3, p1, p0}));
}

TEST(SyncStatusModelPriority, ConstantsAndJsonForm) {
  EXPECT_EQ(BucketPriority::fullSyncPriority.priorityCode, 2147483647);
  EXPECT_EQ(BucketPriority::defaultPriority.priorityCode, 3);
  // The largest int32 value and 0 are the two ends of the accepted range.
  EXPECT_EQ(nlohmann::json(2147483647).get<BucketPriority>(), BucketPriority::fullSyncPriority);
  EXPECT_EQ(nlohmann::json(0).get<BucketPriority>(), BucketPriority{0});
}

}  // namespace
}  // namespace dz::engine
