/*
 * Checks the short forms on a database opened from a file, with run() driving each coroutine to
 * its end. The first test walks the upload queue one local transaction at a time; the second
 * clears the database in three forms and looks at which rows are left.
 */
#include "engine/db/database_conveniences.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/db/testing/crud_test_support.h"
#include "engine/db/testing/database_test_support.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;
using testing_support::queuedIds;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class DatabaseConveniencesTest : public DatabaseTest {
 protected:
  std::shared_ptr<DarireruDatabaseImpl> db = open("app.sqlite");
};

TEST_F(DatabaseConveniencesTest, NextCrudTransactionIsTheOldestLocalTransactionAndRemovesNothing) {
  EXPECT_EQ(run(getNextCrudTransaction(db)), std::nullopt);

  // Both inserts share one write transaction and so one transactionId, while the execute() after
  // it forms a transaction of its own: the queue holds {a, b} and then {c}.
  run(db->writeTransaction([](Transaction& transaction) {
    transaction.execute("INSERT INTO items (id, name, qty) VALUES ('a', 'tea', 1)");
    transaction.execute("INSERT INTO items (id, name, qty) VALUES ('b', 'rice', 2)");
  }));
  run(db->execute("INSERT INTO items (id, name, qty) VALUES ('c', 'salt', 3)"));

  auto first = run(getNextCrudTransaction(db));
  ASSERT_TRUE(first.has_value());
  ASSERT_EQ(first->crud.size(), 2u);
  EXPECT_EQ(first->crud[0].id, "a");
  EXPECT_EQ(first->crud[1].id, "b");
  EXPECT_EQ(first->transactionId, first->crud[0].transactionId);
  EXPECT_TRUE(first->transactionId.has_value());
  // Reading again gives the same two entries, since reading leaves the queue as it was; complete()
  // below is what moves it on to c.
  EXPECT_EQ(run(getNextCrudTransaction(db))->crud, first->crud);

  run(first->complete());
  auto second = run(getNextCrudTransaction(db));
  ASSERT_TRUE(second.has_value());
  ASSERT_EQ(second->crud.size(), 1u);
  EXPECT_EQ(second->crud[0].id, "c");
  EXPECT_NE(second->transactionId, first->transactionId);
}

TEST_F(DatabaseConveniencesTest, ClearFormsPassTheirFlagOnAndTrueAndFalseForTheOther) {
  struct Case {
    const char* form;
    std::function<boost::asio::awaitable<void>(DarireruDatabaseProtocol&)> clear;
    bool syncedRowsKept;
    bool localRowsKept;
  };
  // Written as (clearLocalOnlyTables, keepSyncedRows), the cases amount to (true, false), (false,
  // false) and (true, true), so each named flag is tried with the value that differs from its
  // default.
  const Case cases[] = {
      {"no flag", [](auto& db) { return disconnectAndClear(db); }, false, false},
      {"clearLocalOnlyTables false",
       [](auto& db) { return disconnectAndClear(db, ClearLocalOnlyTables{false}); }, false, true},
      {"keepSyncedRows true",
       [](auto& db) { return disconnectAndClear(db, KeepSyncedRows{true}); }, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.form);
    run(db->execute("INSERT INTO items (id, name, qty) VALUES (uuid(), 'tea', 1)"));
    run(db->execute("INSERT INTO notes (id, body) VALUES (uuid(), 'call back')"));
    run(c.clear(*db));
    EXPECT_THAT(run(queuedIds(db)), IsEmpty());
    EXPECT_EQ(run(countRows(db, "items")) > 0, c.syncedRowsKept);
    EXPECT_EQ(run(countRows(db, "notes")) > 0, c.localRowsKept);
    // Rows that a case kept go here, so the counts of the next case see only its own rows.
    run(db->execute("DELETE FROM items"));
    run(db->execute("DELETE FROM notes"));
    run(db->execute("DELETE FROM ks_crud"));
  }
}

}  // namespace
}  // namespace dz::engine
