/*
 * Checks reading a batch from the head of the upload queue and completing it, on a real database
 * opened for each test. Entries are queued through helpers, read with getCrudBatch, and the queue
 * and local target are inspected afterwards.
 */
#include "engine/db/crud_batch.h"

#include <cstdint>
#include <limits>
#include <optional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/db/crud_completion.h"
#include "engine/db/testing/crud_test_support.h"
#include "engine/db/database_conveniences.h"
#include "engine/db/testing/database_test_support.h"

namespace dz::engine {
namespace {

using testing_support::clientIds;
using testing_support::DatabaseTest;
using testing_support::localTarget;
using testing_support::queuedIds;
using testing_support::queueEntries;
using testing_support::queueEntry;
using ::testing::ElementsAre;

class CrudBatchTest : public DatabaseTest {
 protected:
  std::shared_ptr<DarireruDatabaseProtocol> db = open("app.sqlite");
};

TEST_F(CrudBatchTest, TakesUpToTheLimitFromTheHeadAndSaysWhetherMoreFollow) {
  struct Case {
    std::int64_t queued;
    std::int32_t limit;
    std::size_t expectedSize;
    bool hasMore;
  };
  // The last case uses the largest 32-bit limit, where a limit plus one would no longer fit in 32
  // bits.
  const Case cases[] = {
      {100, 100, 100, false},
      {101, 100, 100, true},
      {3, 2, 2, true},
      {2, 2, 2, false},
      {1, std::numeric_limits<std::int32_t>::max(), 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.queued << " queued, limit " << c.limit);
    // Each case starts with an empty queue and ids from 1, so the last id equals the batch size: 3
    // queued with limit 2 ends at 2.
    run(db->execute("DELETE FROM ks_crud"));
    run(queueEntries(db, c.queued));
    auto batch = run(getCrudBatch(db, c.limit));
    ASSERT_TRUE(batch.has_value());
    EXPECT_EQ(batch->crud.size(), c.expectedSize);
    EXPECT_EQ(batch->hasMore, c.hasMore);
    EXPECT_EQ(batch->crud.front().clientId, 1);
    EXPECT_EQ(batch->crud.back().clientId, static_cast<std::int64_t>(c.expectedSize));
    EXPECT_EQ(batch->db, db);
  }
}

TEST_F(CrudBatchTest, AnEmptyQueueGivesNoBatchAndALimitBelowOneIsRefused) {
  EXPECT_EQ(run(getCrudBatch(db, 100)), std::nullopt);
  // With an entry queued, the errors below can come only from the limit.
  run(queueEntries(db, 1));
  EXPECT_EQ(errorOf(getCrudBatch(db, 0)), "CRUD batch limit must be at least 1");
  EXPECT_EQ(errorOf(getCrudBatch(db, -1)), "CRUD batch limit must be at least 1");
}

TEST_F(CrudBatchTest, CrossesTransactionsAndCompletesWhatItHolds) {
  run(queueEntry(db, 1, 7));
  run(queueEntry(db, 2, 7));
  run(queueEntry(db, 3, 8));
  run(queueEntry(db, 4, 8));
  // Limit 3 cuts the second transaction in two: entry 3 is taken and entry 4 stays queued.
  auto batch = run(getCrudBatch(db, 3));
  ASSERT_TRUE(batch.has_value());
  EXPECT_THAT(clientIds(batch->crud), ElementsAre(1, 2, 3));

  run(batch->complete());
  EXPECT_THAT(run(queuedIds(db)), ElementsAre(4));
  EXPECT_EQ(run(localTarget(db)), kNoWriteCheckpointTarget);
}

}  // namespace
}  // namespace dz::engine
