/*
 * Runs the row and execute operations of a lease context against a real in-memory SQLite database.
 * The fixture opens one connection and creates an empty table for each test; the tests then enter
 * withLeaseContext, which pins the context to the test's own thread. Some rows are inserted
 * through the bare lease, outside the context under test. Failure tests compare the exact message
 * and then count rows to show that nothing was written.
 */
#include "engine/db/connection_context.h"

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/db/darireru_error.h"
#include "engine/db/raw_sqlite_connection.h"

namespace dz::engine {
namespace {

class ConnectionLease : public ::testing::Test {
 protected:
  void SetUp() override {
    lease.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, name TEXT, qty INTEGER, price REAL)");
  }

  // Goes through the context, so it must be called on the thread that owns it.
  std::int64_t count(ConnectionContext& context) {
    return context.get("SELECT count(*) FROM t", [](const SqlCursor& c) { return c.getInt64(0); });
  }

  // An in-memory database lives only as long as its connection. The lease below is built from this
  // member, so the connection must stay declared first.
  RawSqliteConnection connection = RawSqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE);
  NativeConnectionLease lease{connection.connection()};
};

// Finds the column by name, so a result mapped with it must have a column called `name`.
auto name = [](const SqlCursor& cursor) { return cursor.getString("name"); };

TEST_F(ConnectionLease, AnEmptyResultIsAbsentEmptyOrAnErrorNamingTheSql) {
  withLeaseContext(lease, [](ConnectionContext& context) {
    const std::string sql = "SELECT name FROM t WHERE id = ?";
    EXPECT_EQ(context.getOptional(sql, {1}, name), std::nullopt);
    EXPECT_TRUE(context.getAll(sql, {1}, name).empty());
    try {
      context.get(sql, {1}, name);
      // Reached only when get returns normally. ADD_FAILURE records the failure without throwing,
      // so the catch below does not swallow it.
      ADD_FAILURE() << "no error";
    } catch (const DarireruError& error) {
      EXPECT_STREQ(error.what(),
                   "Expected SELECT name FROM t WHERE id = ? to return a row, but got an empty "
                   "result set.");
    }
  });
}

TEST_F(ConnectionLease, RowsAreMappedInOrderAndGetMapsOnlyTheFirst) {
  lease.execute("INSERT INTO t (name) VALUES ('a'), ('b'), ('c')");
  withLeaseContext(lease, [](ConnectionContext& context) {
    const std::string sql = "SELECT name FROM t ORDER BY id";
    EXPECT_EQ(context.getAll(sql, name), (std::vector<std::string>{"a", "b", "c"}));
    // Counts mapper calls over a three-row result: get and getOptional map one row each, giving 2,
    // where mapping every row would give 6.
    int calls = 0;
    auto counting = [&](const SqlCursor& cursor) {
      ++calls;
      return cursor.getString(0);
    };
    EXPECT_EQ(context.get(sql, counting), "a");
    EXPECT_EQ(context.getOptional(sql, counting), "a");
    EXPECT_EQ(calls, 2);
  });
}

TEST_F(ConnectionLease, ParametersBindInOrderWithAbsentValuesAsNull) {
  withLeaseContext(lease, [&](ConnectionContext& context) {
    std::optional<std::string> noName;
    std::optional<std::int64_t> qty = 3;
    EXPECT_EQ(context.execute("INSERT INTO t (id, name, qty, price) VALUES (?, ?, ?, ?)",
                              {7, noName, qty, 2.5}),
              1);
    // Together the two inserts cover three spellings of NULL: an empty optional, std::nullopt and
    // nullptr. They also pass the id once as an int and once as a 64-bit integer.
    EXPECT_EQ(context.execute("INSERT INTO t (id, name, qty, price) VALUES (?, ?, ?, ?)",
                              {std::int64_t{8}, "eight", std::nullopt, nullptr}),
              1);
    auto rows = context.getAll("SELECT id, name, qty, price FROM t ORDER BY id", {},
                               [](const SqlCursor& c) {
                                 return std::make_tuple(c.getInt64(0), c.getStringOptional(1),
                                                        c.getInt64Optional(2),
                                                        c.getDoubleOptional(3));
                               });
    // Leaves the lambda when the count is wrong, so the row accesses below stay in range.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::make_tuple(std::int64_t{7}, std::optional<std::string>(),
                                       std::optional<std::int64_t>(3), std::optional<double>(2.5)));
    EXPECT_EQ(rows[1], std::make_tuple(std::int64_t{8}, std::optional<std::string>("eight"),
                                       std::optional<std::int64_t>(), std::optional<double>()));
  });
}

TEST_F(ConnectionLease, AnUnsupportedParameterFailsBeforeAnythingRuns) {
  withLeaseContext(lease, [&](ConnectionContext& context) {
    try {
      // The string is supported but 1.5f is a float, not a double. The failure on the second value
      // must also keep the first from reaching the table.
      context.execute("INSERT INTO t (name, price) VALUES (?, ?)", {"x", 1.5f});
      ADD_FAILURE() << "no error";
    } catch (const DarireruError& error) {
      EXPECT_STREQ(error.what(),
                   "Invalid parameter, expected Bool, String, Int64, Int32, Double or Data");
    }
    EXPECT_EQ(count(context), 0);
  });
}

TEST_F(ConnectionLease, AContextUsedOnAnotherThreadFailsAndRunsNothing) {
  withLeaseContext(lease, [&](ConnectionContext& context) {
    std::vector<std::string> errors;
    std::thread other([&] {
      // Catches inside the thread, because an exception that escapes a std::thread function
      // terminates the process.
      auto attempt = [&](auto&& action) {
        try {
          action();
          errors.push_back("no error");
        } catch (const DarireruError& error) {
          errors.push_back(error.what());
        }
      };
      attempt([&] { context.execute("INSERT INTO t (name) VALUES ('stray')"); });
      // RETURNING lets an insert run as a row query, so this would write a row through getAll if
      // the thread check let it pass. The mapper is never reached.
      attempt([&] { context.getAll("INSERT INTO t (name) VALUES ('stray') RETURNING id", name); });
    });
    // After the join the vector can be read without a lock, and counting on the owning thread
    // shows that the context still works there.
    other.join();
    const std::string message = "A ConnectionLeaseContext may not be used on multiple threads";
    EXPECT_EQ(errors, (std::vector<std::string>{message, message}));
    EXPECT_EQ(count(context), 0);
  });
}

}  // namespace
}  // namespace dz::engine
