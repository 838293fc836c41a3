/*
 * Checks how the upload queue is split into transactions and how completing one changes the queue.
 * Tests write ks_crud rows with chosen ids and tx_ids, then read them through
 * CrudTransactionsIterator, which remembers the last id it returned and asks for the run after it.
 * Reading leaves the queue as it is; complete() deletes entries and sets the local target, so the
 * completion tests look at one or both afterwards.
 */
#include "engine/db/crud_transaction.h"

#include <cstdint>
#include <optional>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/db/crud_completion.h"
#include "engine/db/testing/crud_test_support.h"
#include "engine/db/crud_transactions.h"
#include "engine/db/testing/database_test_support.h"

namespace dz::engine {
namespace {

using testing_support::clientIds;
using testing_support::DatabaseTest;
using testing_support::localTarget;
using testing_support::queuedIds;
using testing_support::queueEntry;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class CrudTransactionTest : public DatabaseTest {
 protected:
  void queue(std::int64_t id, std::optional<std::int64_t> txId) { run(queueEntry(db, id, txId)); }

  // Every transaction a fresh iterator reads, as (transactionId, clientIds).
  std::vector<std::pair<std::optional<std::int64_t>, std::vector<std::int64_t>>> readAll() {
    std::vector<std::pair<std::optional<std::int64_t>, std::vector<std::int64_t>>> result;
    // The iterator holds its own shared_ptr to the database, so it outlives the temporary
    // CrudTransactions, and it starts at -1, so each call reads from the head.
    auto transactions = CrudTransactions(db).makeIterator();
    while (auto transaction = run(transactions.next())) {
      EXPECT_EQ(transaction->db, db);
      result.emplace_back(transaction->transactionId, clientIds(transaction->crud));
    }
    return result;
  }

  std::shared_ptr<DarireruDatabaseProtocol> db = open("app.sqlite");
};

using Group = std::pair<std::optional<std::int64_t>, std::vector<std::int64_t>>;

TEST_F(CrudTransactionTest, GroupsConsecutiveEntriesOfOneTxIdAndLetsNullStandAlone) {
  EXPECT_THAT(readAll(), IsEmpty());

  queue(5, 3);
  queue(6, 3);
  queue(7, 4);
  queue(8, std::nullopt);
  queue(9, std::nullopt);
  EXPECT_THAT(readAll(), ElementsAre(Group{3, {5, 6}}, Group{4, {7}}, Group{std::nullopt, {8}},
                                     Group{std::nullopt, {9}}));
  // Reading removed nothing.
  EXPECT_THAT(run(queuedIds(db)), ElementsAre(5, 6, 7, 8, 9));
}

TEST_F(CrudTransactionTest, AGapInTheIdsEndsATransaction) {
  queue(5, 3);
  queue(7, 3);
  // After 5 the query looks for id 6, finds none and stops, though 7 has the same tx_id. The next
  // step starts at the smallest id above 5, which is 7.
  EXPECT_THAT(readAll(), ElementsAre(Group{3, {5}}, Group{3, {7}}));
}

TEST_F(CrudTransactionTest, AnEntryThatFailsToDecodeFailsEveryStepThatReachesIt) {
  queue(1, 1);
  run(db->execute(R"(INSERT INTO ks_crud (id, tx_id, data) VALUES (2, 2, '{"op":"put"}'))"));
  auto transactions = CrudTransactions(db).makeIterator();
  ASSERT_TRUE(run(transactions.next()).has_value());
  // The iterator's position moves only after the whole read has succeeded, so the throw leaves it
  // at 1 and the next call meets entry 2 again.
  EXPECT_THROW(run(transactions.next()), nlohmann::json::exception);
  EXPECT_EQ(transactions.lastItemId(), 1);
  EXPECT_THROW(run(transactions.next()), nlohmann::json::exception);
}

TEST_F(CrudTransactionTest, CompletingTheHeadRemovesItAndMarksTheTargetAsWithoutCheckpoint) {
  queue(1, 1);
  queue(2, 1);
  queue(3, 2);
  auto head = run(CrudTransactions(db).makeIterator().next());
  ASSERT_TRUE(head.has_value());
  run(head->complete());
  EXPECT_THAT(run(queuedIds(db)), ElementsAre(3));
  EXPECT_EQ(run(localTarget(db)), kNoWriteCheckpointTarget);
}

TEST_F(CrudTransactionTest, ACheckpointBecomesTheTargetOnlyWhenTheQueueIsLeftEmpty) {
  queue(1, 1);
  queue(2, 2);
  // Both are read up front. Completing the first leaves id 2 queued, so its checkpoint is not
  // used; completing the second empties the queue and the text "42" becomes the number 42.
  auto transactions = CrudTransactions(db).makeIterator();
  auto first = run(transactions.next());
  auto second = run(transactions.next());
  ASSERT_TRUE(first && second);

  run(first->complete("42"));
  EXPECT_EQ(run(localTarget(db)), kNoWriteCheckpointTarget);
  run(second->complete("42"));
  EXPECT_THAT(run(queuedIds(db)), IsEmpty());
  EXPECT_EQ(run(localTarget(db)), 42);
}

TEST_F(CrudTransactionTest, CompletingALaterTransactionAlsoRemovesTheEntriesBeforeIt) {
  queue(1, 1);
  queue(2, 2);
  queue(3, 3);
  auto transactions = CrudTransactions(db).makeIterator();
  // The result is dropped; this step only moves the iterator past id 1.
  run(transactions.next());
  auto second = run(transactions.next());
  run(second->complete());
  EXPECT_THAT(run(queuedIds(db)), ElementsAre(3));
}

TEST_F(CrudTransactionTest, AFailedCompletionRemovesNothing) {
  queue(1, 1);
  queue(2, 2);
  auto head = run(CrudTransactions(db).makeIterator().next());
  // The writer refuses to change the local target, after the delete has run.
  run(db->execute(
      "CREATE TEMP TRIGGER refuse_target BEFORE UPDATE ON ks_buckets "
      "BEGIN SELECT RAISE(ABORT, 'target refused'); END"));
  const std::int64_t before = run(localTarget(db));

  // RAISE(ABORT) undoes just the statement that failed, so id 1 is still queued only because the
  // surrounding write transaction rolls the delete back.
  EXPECT_THAT(errorOf(head->complete()), ::testing::HasSubstr("target refused"));
  EXPECT_THAT(run(queuedIds(db)), ElementsAre(1, 2));
  EXPECT_EQ(run(localTarget(db)), before);
}

}  // namespace
}  // namespace dz::engine
