/*
 * Runs runTransaction against real SQLite connections: a commit, work that throws, a rollback that
 * itself fails, a commit refused by a deferred foreign key, and a refused begin. Each fixture case
 * gets a fresh in-memory database and reaches it through a lease context; the others use a pool or
 * two connections to one file. Rows are counted after runTransaction has returned or thrown, so
 * the counts show what the transaction left behind.
 */
#include "engine/db/transaction.h"

#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "engine/db/connection_context.h"
#include "engine/db/darireru_error.h"
#include "engine/db/testing/pool_test_support.h"
#include "engine/db/raw_sqlite_connection.h"

// A namespace of its own: the fixture's name would hide the engine's Transaction in the other
// test files compiled with this one.
namespace dz::engine::transaction_test {
namespace {

using testing::PoolFixture;

// The table name is joined into the SQL because SQLite cannot bind an identifier as a parameter,
// so pass only literal names.
std::int64_t countRows(ConnectionContext& context, const std::string& table) {
  return context.get("SELECT count(*) FROM " + table,
                     [](const SqlCursor& cursor) { return cursor.getInt64(0); });
}

// Inside its tests this name hides the engine's class, which is why the callbacks spell out
// dz::engine::Transaction.
class Transaction : public ::testing::Test {
 protected:
  void SetUp() override {
    lease.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
  }

  template <typename Body>
  void withContext(Body body) {
    withLeaseContext(lease, body);
  }

  // Declared before the lease, which is built from this connection's handle; members are destroyed
  // in reverse order, so the lease goes first.
  RawSqliteConnection connection = RawSqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE);
  NativeConnectionLease lease{connection.connection()};
};

TEST_F(Transaction, CommitsTheWorkAndReturnsItsResult) {
  withContext([](ConnectionContext& context) {
    auto inserted = runTransaction(context, [](dz::engine::Transaction& tx) {
      tx.execute("INSERT INTO t (v) VALUES ('a')");
      // Only this statement's two rows are in the returned count, so the result is 2 while the
      // table ends with 3.
      return tx.execute("INSERT INTO t (v) VALUES ('b'), ('c')");
    });
    EXPECT_EQ(inserted, 2);
    EXPECT_EQ(countRows(context, "t"), 3);
  });
}

TEST(TransactionOnPool, AThrowingTransactionLeavesNoRows) {
  PoolFixture f;
  f.run(f.pool->write([](const NativeConnectionLease& lease) {
    lease.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
  }));
  // The work's exception has to pass through runTransaction, the lease context and the pool's
  // write before it leaves run with its type intact.
  EXPECT_THROW(f.run(f.pool->write([](const NativeConnectionLease& lease) {
                 withLeaseContext(lease, [](ConnectionContext& context) {
                   runTransaction(context, [](dz::engine::Transaction& tx) {
                     tx.execute("INSERT INTO t (v) VALUES ('a'), ('b')");
                     throw std::runtime_error("the work failed");
                   });
                 });
               })),
               std::runtime_error);
  auto rows = f.run(f.pool->read([](const NativeConnectionLease& lease) {
    return withLeaseContext(lease,
                            [](ConnectionContext& context) { return countRows(context, "t"); });
  }));
  EXPECT_EQ(rows, 0);
}

TEST_F(Transaction, TheWorksErrorWinsOverAFailedRollback) {
  withContext([](ConnectionContext& context) {
    try {
      runTransaction(context, [](dz::engine::Transaction& tx) {
        // Ending the transaction here makes the engine's ROLLBACK fail.
        tx.execute("COMMIT");
        throw std::runtime_error("the work failed");
      });
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "the work failed");
    }
  });
}

TEST_F(Transaction, AFailedCommitIsRolledBackAndReported) {
  lease.execute("PRAGMA foreign_keys = ON");
  lease.execute("CREATE TABLE parent (id INTEGER PRIMARY KEY)");
  lease.execute(
      "CREATE TABLE child (id INTEGER PRIMARY KEY, parent_id INTEGER REFERENCES parent(id) "
      "DEFERRABLE INITIALLY DEFERRED)");
  withContext([](ConnectionContext& context) {
    try {
      runTransaction(context, [](dz::engine::Transaction& tx) {
        tx.execute("INSERT INTO t (v) VALUES ('a')");
        tx.execute("INSERT INTO child (parent_id) VALUES (99)");  // checked only at COMMIT
        // Held by runTransaction until COMMIT has succeeded; here COMMIT fails, so the 1 is
        // dropped and the caller sees only the error.
        return 1;
      });
      ADD_FAILURE() << "no error";
    } catch (const DarireruError& error) {
      ASSERT_TRUE(error.isSqliteError()) << error.what();
      EXPECT_EQ(error.asSqliteError().extendedResultCode, SQLITE_CONSTRAINT_FOREIGNKEY);
      EXPECT_EQ(error.asSqliteError().sql, "COMMIT");
    }
    // SQLite keeps a transaction open when a deferred foreign key refuses its COMMIT. Without the
    // ROLLBACK, this same connection would still count one row in each table, and the next BEGIN
    // IMMEDIATE would fail.
    EXPECT_EQ(countRows(context, "t"), 0);
    EXPECT_EQ(countRows(context, "child"), 0);
    // The connection is out of the transaction: a new one can begin.
    runTransaction(context, [](dz::engine::Transaction& tx) {
      tx.execute("INSERT INTO t (v) VALUES ('b')");
    });
    EXPECT_EQ(countRows(context, "t"), 1);
  });
}

TEST(TransactionBegin, AFailedBeginSurfacesItsErrorAndTheWorkNeverRuns) {
  dz::testing::TempDir directory;
  const auto path = directory.file("locked.sqlite").string();
  const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  auto holder = RawSqliteConnection::open(path, flags);
  auto other = RawSqliteConnection::open(path, flags);
  NativeConnectionLease holderLease(holder.connection());
  holderLease.execute("CREATE TABLE t (v TEXT)");
  holderLease.execute("BEGIN IMMEDIATE");  // holds the write lock

  NativeConnectionLease otherLease(other.connection());
  // With no timeout the begin fails at once instead of waiting for a lock that the holder, on this
  // same thread, gives up only at the end of the test.
  otherLease.execute("pragma busy_timeout = 0");
  bool ran = false;
  withLeaseContext(otherLease, [&](ConnectionContext& context) {
    try {
      runTransaction(context, [&](dz::engine::Transaction&) { ran = true; });
      ADD_FAILURE() << "no error";
    } catch (const DarireruError& error) {
      ASSERT_TRUE(error.isSqliteError()) << error.what();
      EXPECT_EQ(error.asSqliteError().extendedResultCode, SQLITE_BUSY);
      EXPECT_EQ(error.asSqliteError().sql, "BEGIN IMMEDIATE");
    }
  });
  // The begin runs before the callback is invoked, so its failure leaves the flag untouched.
  EXPECT_FALSE(ran);
  holderLease.execute("ROLLBACK");
}

}  // namespace
}  // namespace dz::engine::transaction_test
