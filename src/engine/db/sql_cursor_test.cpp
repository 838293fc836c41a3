/*
 * Checks the named getters of SqlCursor on rows of an in-memory SQLite database. withRow() runs a
 * query and passes the cursor to the check inside the mapper, the only place where the cursor is
 * valid, and expectError() compares the kind and text of a thrown error.
 */
#include "engine/db/sql_cursor.h"

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "engine/db/native_connection_lease.h"
#include "engine/db/raw_sqlite_connection.h"

namespace dz::engine {
namespace {

// Reads the getters by name against one row of a real SQLite query.
class SqlCursorTest : public ::testing::Test {
 protected:
  // Reads the first row only. Without the has_value() check, a query that returns no rows would
  // skip the checks and still pass.
  void withRow(const std::string& sql, const std::function<void(const SqlCursor&)>& check) {
    lease.query(sql, {}, [&](NativeStatementIterator& iterator) {
      auto seen = iterator.nextMapped([&](const SqlCursor& cursor) {
        check(cursor);
        return true;
      });
      EXPECT_TRUE(seen.has_value()) << "no row for " << sql;
    });
  }

  static void expectError(const std::function<void()>& read, SqlCursorError::Kind kind,
                          const std::string& display) {
    try {
      read();
      ADD_FAILURE() << "no error, expected " << display;
    } catch (const SqlCursorError& error) {
      EXPECT_EQ(error.kind(), kind);
      EXPECT_STREQ(error.what(), display.c_str());
    }
  }

  // Must be declared before the lease, which is built from it. Members are destroyed in reverse
  // order, so the lease goes first.
  RawSqliteConnection connection = RawSqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE);
  NativeConnectionLease lease{connection.connection()};
};

TEST_F(SqlCursorTest, GettersByNameReadEachType) {
  // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a getInt64 that went through a
  // double would return a different number.
  withRow("SELECT 'نص' AS s, 7 AS i, 1.5 AS d, 1 AS b, 9007199254740993 AS big",
          [](const SqlCursor& c) {
            EXPECT_EQ(c.getString("s"), "نص");
            EXPECT_EQ(c.getInt("i"), 7);
            EXPECT_EQ(c.getDouble("d"), 1.5);
            EXPECT_TRUE(c.getBoolean("b"));
            EXPECT_EQ(c.getInt64("big"), 9007199254740993);
            EXPECT_EQ(c.getStringOptional("s"), "نص");
            EXPECT_EQ(c.getIntOptional("i"), 7);
            EXPECT_EQ(c.getDoubleOptional("d"), 1.5);
            EXPECT_EQ(c.getBooleanOptional("b"), true);
            EXPECT_EQ(c.getInt64Optional("big"), 9007199254740993);
          });
}

TEST_F(SqlCursorTest, UnknownNamesFailWithColumnNotFound) {
  lease.execute("CREATE TABLE t (product_id TEXT)");
  lease.execute("INSERT INTO t VALUES ('p1')");
  withRow("SELECT product_id AS pid FROM t", [](const SqlCursor& c) {
    EXPECT_EQ(c.getString("pid"), "p1");
    const auto notFound = SqlCursorError::Kind::columnNotFound;
    expectError([&] { c.getString("missing"); }, notFound, "SqlCursorError:columnNotFound:missing");
    expectError([&] { c.getStringOptional("missing"); }, notFound,
                "SqlCursorError:columnNotFound:missing");
    // Lookup is case-sensitive, and an aliased column answers only to its alias.
    expectError([&] { c.getString("PID"); }, notFound, "SqlCursorError:columnNotFound:PID");
    // Optional getters forgive a NULL but not an unknown name, and the result column here is
    // called pid.
    expectError([&] { c.getIntOptional("product_id"); }, notFound,
                "SqlCursorError:columnNotFound:product_id");
  });
}

TEST_F(SqlCursorTest, NullInARequiredGetterNamesTheColumn) {
  // The index getters report the index as text, so finding qty in the message shows that the error
  // was rewritten with the name.
  withRow("SELECT NULL AS qty", [](const SqlCursor& c) {
    const auto null = SqlCursorError::Kind::nullValueFound;
    const std::string display = "SqlCursorError:nullValueFound:qty";
    expectError([&] { c.getInt("qty"); }, null, display);
    expectError([&] { c.getInt64("qty"); }, null, display);
    expectError([&] { c.getString("qty"); }, null, display);
    expectError([&] { c.getDouble("qty"); }, null, display);
    expectError([&] { c.getBoolean("qty"); }, null, display);
    EXPECT_EQ(c.getIntOptional("qty"), std::nullopt);
    EXPECT_EQ(c.getStringOptional("qty"), std::nullopt);
    EXPECT_EQ(c.getBooleanOptional("qty"), std::nullopt);
  });
}

}  // namespace
}  // namespace dz::engine
