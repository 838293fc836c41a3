/*
 * Runs writes through a pool and checks which sets of table names its update streams deliver. A
 * stream sees only what is published after it was obtained, so tests that need tables create them
 * before subscribing. That nothing was published is shown indirectly: a later write with a known
 * set follows, and that set must be the next element. The last test swaps the core's reporting
 * function for a fake to feed in unreadable reports.
 */
#include "engine/db/table_updates.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/db/testing/pool_test_support.h"

namespace dz::engine {
namespace {

using testing::PoolFixture;

void createTables(PoolFixture& f) {
  f.run(f.pool->write([](const NativeConnectionLease& lease) {
    lease.execute("CREATE TABLE a (id INTEGER PRIMARY KEY, v TEXT)");
    lease.execute("CREATE TABLE b (id INTEGER PRIMARY KEY, v TEXT)");
  }));
}

auto insertInto(std::string table) {
  // Captures the name by value, because the returned function outlives the parameter.
  return [table](const NativeConnectionLease& lease) {
    lease.execute("INSERT INTO " + table + " (v) VALUES ('x')");
  };
}

TEST(TableUpdates, ATransactionOverTwoTablesPublishesOneSetWithBoth) {
  PoolFixture f;
  createTables(f);
  auto updates = f.pool->tableUpdates();
  f.run(f.pool->write([](const NativeConnectionLease& lease) {
    lease.execute("BEGIN IMMEDIATE");
    lease.execute("INSERT INTO a (v) VALUES ('1')");
    lease.execute("INSERT INTO b (v) VALUES ('2')");
    lease.execute("INSERT INTO a (v) VALUES ('3')");
    lease.execute("COMMIT");
  }));
  // A second write with a different set: were the first published once per table or per statement,
  // a repeat would appear before {"b"}.
  f.run(f.pool->write(insertInto("b")));
  EXPECT_EQ(f.run(updates.next()), (TableNames{"a", "b"}));
  EXPECT_EQ(f.run(updates.next()), (TableNames{"b"}));  // the first set came once
}

TEST(TableUpdates, WritesThatChangeNothingAndReadsPublishNothing) {
  PoolFixture f;
  createTables(f);
  auto updates = f.pool->tableUpdates();
  f.run(f.pool->write([](const NativeConnectionLease& lease) {
    lease.execute("SELECT count(*) FROM a");
    // The table is empty, so no row matches and nothing is changed.
    lease.execute("UPDATE a SET v = 'y' WHERE id = 99");
  }));
  f.run(f.pool->read([](const NativeConnectionLease& lease) { lease.execute("SELECT * FROM b"); }));
  f.run(f.pool->write(insertInto("b")));
  EXPECT_EQ(f.run(updates.next()), (TableNames{"b"}));
}

TEST(TableUpdates, AFailingWritePublishesItsTablesBeforeTheErrorReachesTheCaller) {
  PoolFixture f;
  createTables(f);
  auto updates = f.pool->tableUpdates();
  EXPECT_THROW(f.run(f.pool->write([](const NativeConnectionLease& lease) {
                 // No transaction is open, so the row is committed before the throw and its table
                 // must still be reported.
                 lease.execute("INSERT INTO a (v) VALUES ('kept')");
                 throw std::runtime_error("the work failed");
               })),
               std::runtime_error);
  // Already buffered when the error arrived: the next element is there without another write.
  EXPECT_EQ(f.run(updates.next()), (TableNames{"a"}));
}

TEST(TableUpdates, EveryStreamGetsTheSetsPublishedAfterItWasObtained) {
  PoolFixture f;
  createTables(f);
  auto early = f.pool->tableUpdates();
  auto alsoEarly = f.pool->tableUpdates();
  f.run(f.pool->write(insertInto("a")));
  auto late = f.pool->tableUpdates();
  // `late` missed the write to a and so starts at {"b"}, while `early` holds both sets in order.
  f.run(f.pool->write(insertInto("b")));

  EXPECT_EQ(f.run(early.next()), (TableNames{"a"}));
  EXPECT_EQ(f.run(alsoEarly.next()), (TableNames{"a"}));
  EXPECT_EQ(f.run(late.next()), (TableNames{"b"}));
  EXPECT_EQ(f.run(early.next()), (TableNames{"b"}));
}

// Replaces the core's report on the write connection with a fixed sequence of texts.
const char* const kReports[] = {"not json", R"({"a": 1})", "[1]", R"(["marker"])"};
// A global, since SQLite calls the fake through a plain function pointer; the test resets it
// before use.
int reportsGiven = 0;

void fakeUpdateHooks(sqlite3_context* context, int, sqlite3_value**) {
  // Each call uses up one text, so the test makes exactly four writes; a fifth would read past the
  // array.
  sqlite3_result_text(context, kReports[reportsGiven++], -1, SQLITE_TRANSIENT);
}

TEST(TableUpdates, AnUnreadableReportIsLoggedAndTheWriteStillSucceeds) {
  PoolFixture f;
  auto updates = f.pool->tableUpdates();
  reportsGiven = 0;
  int result = f.run(f.pool->write([](const NativeConnectionLease& lease) {
    // Registered during the first write, so that write's own report is already "not json"; the
    // three empty writes below draw the other texts.
    sqlite3_create_function_v2(lease.pointer(), "darireru_update_hooks", 1, SQLITE_UTF8, nullptr,
                               &fakeUpdateHooks, nullptr, nullptr, nullptr);
    return 42;
  }));
  EXPECT_EQ(result, 42);
  f.run(f.pool->write([](const NativeConnectionLease&) {}));
  f.run(f.pool->write([](const NativeConnectionLease&) {}));
  f.run(f.pool->write([](const NativeConnectionLease&) {}));

  // The three unreadable reports published nothing: the first set is the readable one.
  EXPECT_EQ(f.run(updates.next()), (TableNames{"marker"}));
  auto entries = f.log->entries();
  ASSERT_EQ(entries.size(), 3u);
  for (const auto& entry : entries) {
    EXPECT_EQ(entry.severity, LogSeverity::warning);
    EXPECT_EQ(entry.message, "Could not read affected tables");
    EXPECT_EQ(entry.tag, "NativeConnectionPool");
  }
}

}  // namespace
}  // namespace dz::engine
