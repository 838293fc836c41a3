/*
 * Checks StatementCache through leases over in-memory SQLite databases. The tests run SQL through
 * a lease, which draws statements from the cache and hands them back, then look inside with take
 * and size or ask SQLite which statements the connection still holds. A statement obtained by take
 * is out of the cache, so a test must give it back or finalise it itself.
 */
#include "engine/db/statement_cache.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/db/darireru_error.h"
#include "engine/db/native_connection_lease.h"
#include "engine/db/raw_sqlite_connection.h"

namespace dz::engine {
namespace {

std::optional<DarireruDataType> textValue(std::string value) {
  return DarireruDataType{std::move(value)};
}

// A lease with the connection's own cache over a private in-memory database.
class StatementCacheTest : public ::testing::Test {
 protected:
  StatementCacheTest() {
    lease.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT NOT NULL)");
  }

  std::vector<std::string> values(const std::string& sql, const SqlParameterValues& parameters) {
    return lease.query(sql, parameters, [](NativeStatementIterator& rows) {
      std::vector<std::string> result;
      while (auto row = rows.nextMapped(
                 [](const SqlCursor& cursor) { return cursor.getString(0); })) {
        result.push_back(*row);
      }
      return result;
    });
  }

  // Declared before the cache reference and the lease, which both depend on it: members are
  // destroyed in reverse order, so the lease goes first.
  RawSqliteConnection connection = RawSqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE);
  StatementCache& cache = *connection.statements();
  NativeConnectionLease lease{connection.connection(), connection.statements()};
};

TEST_F(StatementCacheTest, AStatementRunAgainIsReusedWithFreshBindings) {
  const std::string insert = "INSERT INTO t (v) VALUES (?)";
  lease.execute(insert, {textValue("a")});
  // The take only peeks at the pointer. It is given back at once, since otherwise the next execute
  // would find nothing kept and compile another statement.
  sqlite3_stmt* first = cache.take(insert);
  ASSERT_NE(first, nullptr);
  cache.give(insert, first);

  lease.execute(insert, {textValue("b")});
  sqlite3_stmt* second = cache.take(insert);
  EXPECT_EQ(second, first);
  cache.give(insert, second);

  // A failed step leaves the statement usable, and a query broken off mid-rows as well.
  EXPECT_THROW(lease.execute(insert, {std::nullopt}), DarireruError);
  lease.execute(insert, {textValue("c")});
  const std::string select = "SELECT v FROM t ORDER BY id";
  // Reads one of the three rows and stops, so the statement comes back in the middle of its
  // result. The full read below must start again at "a".
  lease.query(select, {}, [](NativeStatementIterator& rows) {
    rows.nextMapped([](const SqlCursor& cursor) { return cursor.getString(0); });
  });
  EXPECT_EQ(values(select, {}), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(StatementCacheTest, TheSameSqlInsideItsOwnRowsGetsAStatementOfItsOwn) {
  lease.execute("INSERT INTO t (v) VALUES ('a'), ('b')");
  const std::string select = "SELECT v FROM t WHERE v >= ? ORDER BY v";
  std::vector<std::string> pairs;
  lease.query(select, {textValue("a")}, [&](NativeStatementIterator& rows) {
    while (auto outer = rows.nextMapped([](const SqlCursor& c) { return c.getString(0); })) {
      // Outer "a" matches "a" and "b" inside, outer "b" only "b", hence aa, ab, bb. With one
      // shared statement the inner run would disturb the outer one's position.
      for (const std::string& inner : values(select, {textValue(*outer)})) {
        pairs.push_back(*outer + inner);
      }
    }
  });
  EXPECT_EQ(pairs, (std::vector<std::string>{"aa", "ab", "bb"}));
  // One of the two is kept, the other finalised. What the test takes it finalises itself.
  sqlite3_stmt* kept = cache.take(select);
  EXPECT_NE(kept, nullptr);
  EXPECT_EQ(cache.take(select), nullptr);
  sqlite3_finalize(kept);
}

TEST_F(StatementCacheTest, ASchemaChangeIsSeenByAKeptStatement) {
  lease.execute("CREATE TABLE s (v TEXT)");
  lease.execute("INSERT INTO s (v) VALUES ('a')");
  const std::string select = "SELECT * FROM s";
  EXPECT_EQ(values(select, {}), (std::vector<std::string>{"a"}));
  lease.execute("DROP TABLE s");
  lease.execute("CREATE TABLE s (w TEXT, v TEXT)");
  lease.execute("INSERT INTO s (w, v) VALUES ('z', 'y')");
  // `SELECT *` was first compiled when v was the only column. Column 0 is now w, so "z" shows the
  // star was expanded anew; a stale column list would give "y".
  EXPECT_EQ(values(select, {}), (std::vector<std::string>{"z"}));
}

TEST(StatementCache, KeepsAtMostItsCapacityDroppingTheLeastRecentlyReturned) {
  RawSqliteConnection connection = RawSqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE);
  StatementCache cache(2);
  {
    NativeConnectionLease lease(connection.connection(), &cache);
    // After 1 and 2 the order is 2, 1; running 1 again moves it to the front, so 3 pushes out 2,
    // not 1.
    for (const char* sql : {"SELECT 1", "SELECT 2", "SELECT 1", "SELECT 3"}) lease.execute(sql);
  }
  EXPECT_EQ(cache.size(), 2u);
  sqlite3_stmt* kept = cache.take("SELECT 1");
  EXPECT_NE(kept, nullptr);
  EXPECT_EQ(cache.take("SELECT 2"), nullptr);
  cache.give("SELECT 1", kept);
  cache.clear();
  // With a null second argument SQLite returns the connection's first open statement, so null here
  // shows that the evicted one was finalised too.
  EXPECT_EQ(sqlite3_next_stmt(connection.connection(), nullptr), nullptr);
}

TEST(StatementCache, ClosingAConnectionFinalisesWhatItsCacheKept) {
  RawSqliteConnection connection = RawSqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE);
  sqlite3* handle = connection.connection();
  NativeConnectionLease(handle, connection.statements()).execute("SELECT 1");
  EXPECT_NE(sqlite3_next_stmt(handle, nullptr), nullptr);
  // Moving keeps the cache with the handle.
  RawSqliteConnection moved = std::move(connection);
  EXPECT_EQ(moved.statements()->size(), 1u);
  moved.close();
  EXPECT_EQ(moved.statements()->size(), 0u);
}

}  // namespace
}  // namespace dz::engine
