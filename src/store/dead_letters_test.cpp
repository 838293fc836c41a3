/*
 * Checks the dead letter record against a test database: the stored columns, the generated id and
 * time, and the rule against duplicates. Inserts and counts go through the code under test, while
 * details are read back with plain SQL.
 */
#include "store/dead_letters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/testing/test_store_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;

class DeadLetter : public ::testing::Test {
 protected:
  // Only the operation id and the status vary; equal calls therefore stand for the same rejection
  // reported twice.
  void insert(const std::string& opId, std::optional<std::int64_t> httpStatus = 409) {
    db.write([&](engine::Transaction& tx) {
      insertDeadLetter(tx, opId, "commerce_orders", "order-1", "edit window closed", httpStatus,
                       R"({"op":"PATCH"})");
    });
  }
  std::int64_t count() {
    return db.read([](engine::ConnectionContext& context) { return deadLetterCount(context); });
  }

  test::StoreDatabase db;
};

TEST_F(DeadLetter, RecordsTheRejectionWithANewIdAndTheTimeInUtc) {
  insert("op-1");
  insert("op-2", std::nullopt);
  // quote() turns a missing status into the text NULL. Joined directly, a NULL would make the
  // whole line NULL.
  EXPECT_THAT(
      db.texts("SELECT op_id || ' ' || table_name || ' ' || entity_id || ' ' || reason ||"
               " ' ' || quote(http_status) || ' ' || payload"
               " FROM commerce_upload_deadletter ORDER BY op_id"),
      ElementsAre(R"(op-1 commerce_orders order-1 edit window closed 409 {"op":"PATCH"})",
                  R"(op-2 commerce_orders order-1 edit window closed NULL {"op":"PATCH"})"));
  // Character 15 of a 36-character UUID is its version digit, after 8 + 1 + 4 + 1 characters.
  EXPECT_EQ(
      db.count("commerce_upload_deadletter",
               "length(id) = 36 AND substr(id, 15, 1) = '7' AND created_at GLOB"
               " '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9]Z'"
               " AND abs(unixepoch(created_at) - unixepoch('now')) < 60"),
      2);
  // Local-only: nothing is queued for upload.
  EXPECT_EQ(db.count("ks_crud"), 0);
}

TEST_F(DeadLetter, AnOperationIsRecordedOnceWhileEmptyOpIdsAlwaysAre) {
  EXPECT_EQ(count(), 0);
  insert("op-1");
  insert("op-1");
  insert("");
  insert("");
  // One row for the repeated op-1 plus two for the empty ids.
  EXPECT_EQ(count(), 3);
  EXPECT_EQ(db.count("commerce_upload_deadletter", "op_id = 'op-1'"), 1);
}

}  // namespace
}  // namespace dz::store
