/*
 * Checks statements, cursors, error details and connections against real SQLite. Tests on the
 * fixture share one connection and lease: execute() runs plain statements, rows() drives a
 * NativeStatementIterator to its end and collects what the mapper returns, and sqliteFailure()
 * turns a thrown error into fields to compare. Expectations about a cursor sit inside the mapper,
 * because the cursor is dead once the mapper returns. The connection tests at the end open files
 * of their own under a temporary directory.
 */
#include "engine/db/native_statement.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/db/native_connection_lease.h"
#include "engine/db/raw_sqlite_connection.h"
#include "testing/temp_dir.h"

namespace dz::engine {
namespace {

// Every test runs on a private in-memory database and checks on the way out that no statement
// was left unfinalised, whatever path the test took.
class NativeStatementTest : public ::testing::Test {
 protected:
  // Runs after the test body has returned, so its local statements are gone, but before the
  // members are destroyed, so the connection can still list what is left.
  void TearDown() override {
    EXPECT_EQ(sqlite3_next_stmt(connection.connection(), nullptr), nullptr)
        << "a statement was not finalised";
  }

  // The mapper must return a value, since the results go into a vector; mappers that only check
  // things return 0 for that reason.
  template <typename Mapper>
  auto rows(std::string sql, const SqlParameterValues& parameters, Mapper mapper) {
    return lease.query(std::move(sql), parameters, [&](NativeStatementIterator& iterator) {
      // A step or mapper error leaves through this loop, and the rows collected so far are
      // dropped.
      std::vector<std::invoke_result_t<Mapper&, const SqlCursor&>> result;
      while (auto row = iterator.nextMapped(mapper)) result.push_back(std::move(*row));
      return result;
    });
  }

  // A wrong kind of DarireruError, or none, is recorded as a test failure and yields empty
  // details, so the caller's comparisons still run. Other exception types pass through.
  DarireruError::SqliteError sqliteFailure(const std::function<void()>& action) {
    try {
      action();
    } catch (const DarireruError& error) {
      if (error.isSqliteError()) return error.asSqliteError();
      ADD_FAILURE() << "not an SQLite failure: " << error.what();
      return {};
    }
    ADD_FAILURE() << "no error";
    return {};
  }

  // Must be declared before the lease, which is built from its handle; destruction then runs the
  // other way, lease first.
  RawSqliteConnection connection = RawSqliteConnection::open(":memory:", SQLITE_OPEN_READWRITE);
  NativeConnectionLease lease{connection.connection()};
};

TEST_F(NativeStatementTest, ExecuteReturnsTheConnectionsChangeCount) {
  lease.execute("CREATE TABLE t (id INTEGER PRIMARY KEY, v TEXT)");
  // The new table numbers these rows 1 to 3, so id 99 below matches nothing.
  EXPECT_EQ(lease.execute("INSERT INTO t (v) VALUES ('a'), ('b'), ('c')"), 3);
  EXPECT_EQ(lease.execute("UPDATE t SET v = 'x'"), 3);
  // A SELECT changes nothing; SQLite keeps the count of the last insert, update or delete.
  EXPECT_EQ(lease.execute("SELECT * FROM t"), 3);
  // Unlike the SELECT, an UPDATE that matches no row does replace the count, here 3 with 0.
  EXPECT_EQ(lease.execute("UPDATE t SET v = 'y' WHERE id = 99"), 0);
}

TEST_F(NativeStatementTest, OnlyTheFirstStatementOfATextRuns) {
  lease.execute("CREATE TABLE t (v INTEGER)");
  lease.execute("INSERT INTO t VALUES (1); INSERT INTO t VALUES (2)");
  auto values = rows("SELECT v FROM t", {}, [](const SqlCursor& c) { return c.getInt(0); });
  EXPECT_EQ(values, std::vector<std::int64_t>{1});
}

TEST_F(NativeStatementTest, TextWithoutAStatementIsRejected) {
  // SQLite compiles each of these without an error and without a statement, so the connection has
  // no failure to report and the error has to be an operationFailed.
  for (const char* sql : {"", "   \n", "-- only a comment"}) {
    try {
      lease.execute(sql);
      ADD_FAILURE() << "no error for '" << sql << "'";
    } catch (const DarireruError& error) {
      EXPECT_TRUE(error.isOperationFailed());
      EXPECT_EQ(error.description(), std::string("SQL text holds no statement: ") + sql);
    }
  }
}

TEST_F(NativeStatementTest, QueryMapsRowsInOrderAndEndsWithNoValue) {
  // The order 3, 1, 2 is neither ascending nor descending, so any sorting on the way would show.
  auto values = rows("SELECT value FROM json_each('[3,1,2]')", {},
                     [](const SqlCursor& c) { return c.getInt64(0); });
  EXPECT_EQ(values, (std::vector<std::int64_t>{3, 1, 2}));
  auto none = rows("SELECT 1 WHERE 0", {}, [](const SqlCursor& c) { return c.getInt(0); });
  EXPECT_TRUE(none.empty());
}

// Indexes count from 0: "id" names columns 0 and 1, the map keeps 1, and reading by name therefore
// gives 2.
TEST_F(NativeStatementTest, DuplicatedColumnNameResolvesToTheLastColumn) {
  auto seen = rows("SELECT 1 AS id, 2 AS id, 3 AS other", {}, [](const SqlCursor& c) {
    return std::make_pair(c.columnNames().at("id"), c.getInt("id"));
  });
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, 1);
  EXPECT_EQ(seen[0].second, 2);
}

TEST_F(NativeStatementTest, BindsEachParameterKind) {
  struct Case {
    std::optional<DarireruDataType> value;
    const char* type;
    const char* quoted;
  };
  // SQLite itself reports the type and literal it received. 9007199254740993 is 2^53 + 1, which a
  // double cannot hold, so a detour through floating point would change its last digit.
  const Case cases[] = {
      {std::nullopt, "null", "NULL"},
      {DarireruDataType{true}, "integer", "1"},
      {DarireruDataType{false}, "integer", "0"},
      {DarireruDataType{std::string("نص")}, "text", "'نص'"},
      {DarireruDataType{std::string()}, "text", "''"},
      {DarireruDataType{std::int64_t{9007199254740993}}, "integer", "9007199254740993"},
      {DarireruDataType{std::int32_t{-42}}, "integer", "-42"},
      {DarireruDataType{2.5}, "real", "2.5"},
      {DarireruDataType{Bytes{0x00, 0xFF}}, "blob", "X'00FF'"},
      // An empty buffer is an empty blob, not NULL.
      {DarireruDataType{Bytes{}}, "blob", "X''"},
  };
  for (const auto& c : cases) {
    // Both uses of ?1 are the same parameter, so one value is enough.
    auto seen = rows("SELECT typeof(?1), quote(?1)", {c.value}, [](const SqlCursor& cursor) {
      return std::make_pair(cursor.getString(0), cursor.getString(1));
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].first, c.type) << c.quoted;
    EXPECT_EQ(seen[0].second, c.quoted);
  }
}

TEST_F(NativeStatementTest, TextWithEmbeddedNulRoundTrips) {
  // The length is given because construction from a bare literal would stop at the NUL and leave
  // just "a".
  std::string text("a\0b", 3);
  auto seen = rows("SELECT ?", {DarireruDataType{text}},
                   [](const SqlCursor& c) { return c.getString(0); });
  EXPECT_EQ(seen, std::vector<std::string>{text});
}

TEST_F(NativeStatementTest, SqliteFailuresCarryCodeMessageOffsetAndSql) {
  lease.execute("CREATE TABLE t (id INTEGER PRIMARY KEY)");
  lease.execute("INSERT INTO t VALUES (1)");

  auto unique = sqliteFailure([&] { lease.execute("INSERT INTO t VALUES (1)"); });
  // The extended code is 1555 = 19 + 6 * 256: the general constraint code 19 in the low byte and
  // the primary-key detail above it. The description has no offset part, as this failure comes
  // from running the statement, not from compiling its text.
  EXPECT_EQ(unique.extendedResultCode, SQLITE_CONSTRAINT_PRIMARYKEY);
  EXPECT_EQ(DarireruError::sqliteError(unique).description(),
            "SQLite failure (code 1555): constraint failed, UNIQUE constraint failed: t.id "
            "for SQL: INSERT INTO t VALUES (1)");

  auto noColumn = sqliteFailure([&] { lease.execute("SELECT missing FROM t"); });
  EXPECT_EQ(noColumn.extendedResultCode, SQLITE_ERROR);
  // The offset counts bytes from 0: "SELECT " takes up 0 to 6, so the unknown name starts at 7.
  EXPECT_EQ(noColumn.offset, 7);
  EXPECT_EQ(noColumn.message, "no such column: missing");
  EXPECT_EQ(DarireruError::sqliteError(noColumn).description(),
            "SQLite failure (code 1): SQL logic error at offset 7, no such column: missing "
            "for SQL: SELECT missing FROM t");

  // The text has one parameter; the first value binds to it and the second asks for parameter 2,
  // which does not exist.
  auto range = sqliteFailure([&] {
    lease.execute("SELECT ?", {DarireruDataType{true}, DarireruDataType{false}});
  });
  EXPECT_EQ(range.extendedResultCode, SQLITE_RANGE);
  EXPECT_EQ(range.sql, "SELECT ?");
  EXPECT_EQ(range.message, "column index out of range");
}

// The text compiles, and the malformed JSON is found when the row is computed, so the error comes
// from step() inside the iterator. TearDown then confirms that the statement was finalised.
TEST_F(NativeStatementTest, StepFailureInsideAQueryIsThrownAndFinalised) {
  auto failure = sqliteFailure([&] {
    rows("SELECT json_extract('not json', '$')", {},
         [](const SqlCursor& c) { return c.getString(0); });
  });
  EXPECT_EQ(failure.extendedResultCode, SQLITE_ERROR);
  EXPECT_EQ(failure.sql, "SELECT json_extract('not json', '$')");
}

TEST_F(NativeStatementTest, MapperErrorPassesThroughAndKillsTheCursor) {
  std::shared_ptr<const SqlCursor> kept;
  EXPECT_THROW(rows("SELECT 1", {},
                    [&](const SqlCursor& c) -> int {
                      // Keeps the cursor object alive past the call. The guard in withCursor
                      // detaches it while the exception unwinds, so what remains is an object
                      // without a statement.
                      kept = c.shared_from_this();
                      throw std::runtime_error("mapper failed");
                    }),
               std::runtime_error);
  ASSERT_NE(kept, nullptr);
  EXPECT_DEATH(kept->getInt(0), "Cursor used outside of callback");
}

TEST_F(NativeStatementTest, InvalidUtf8IsReadBackWithReplacementCharacters) {
  struct Case {
    const char* hex;
    const char* expected;
  };
  // The cast from blob to text does not check the bytes, which is how ill-formed text gets into a
  // column here. EF BF BD is U+FFFD in UTF-8. In the first row the literal is split before B,
  // because B is a hex digit and would otherwise join the escape.
  const Case cases[] = {
      {"41FF42", "A\xEF\xBF\xBD" "B"},
      // A truncated three-byte sequence is one maximal subpart: one replacement.
      {"41E282", "A\xEF\xBF\xBD"},
      // An overlong form is two ill-formed bytes.
      {"C0AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      // Encoded surrogates are not UTF-8.
      {"EDA080", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"D8B3D984D8A7D985", "سلام"},
  };
  for (const auto& c : cases) {
    auto seen = rows(std::string("SELECT CAST(x'") + c.hex + "' AS TEXT)", {},
                     [](const SqlCursor& cursor) { return cursor.getString(0); });
    EXPECT_EQ(seen, std::vector<std::string>{c.expected}) << c.hex;
  }
}

TEST_F(NativeStatementTest, GettersApplySqliteConversions) {
  // The text '17' reads as the integer 17, 2.75 is cut to 2, and 'abc' has no leading number and
  // gives 0. Any non-zero number counts as true.
  auto seen = rows("SELECT 42, '17', 2.75, 0, 'abc'", {}, [](const SqlCursor& c) {
    EXPECT_EQ(c.columnCount(), 5);
    EXPECT_EQ(c.getString(0), "42");
    EXPECT_EQ(c.getInt(1), 17);
    EXPECT_EQ(c.getDouble(2), 2.75);
    EXPECT_EQ(c.getInt64(2), 2);
    EXPECT_TRUE(c.getBoolean(0));
    EXPECT_FALSE(c.getBoolean(3));
    EXPECT_EQ(c.getInt(4), 0);
    return 0;
  });
  // Shows that the mapper, and with it the checks above, ran exactly once.
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(NativeStatementTest, TheStoredValueKeepsTheTypeSqliteHolds) {
  using Type = StoredValue::Type;
  // 9e999 is beyond the range of a double, so SQLite holds it as infinity, still of type real.
  rows("SELECT 42 AS i, 2.5 AS r, 'abc' AS t, x'01' AS b, NULL AS n, 9e999 AS inf", {},
       [](const SqlCursor& c) {
         EXPECT_EQ(c.getStoredValue("i").type, Type::integer);
         EXPECT_EQ(c.getStoredValue("i").integer, 42);
         // An integer column also fills the real field.
         EXPECT_EQ(c.getStoredValue("i").real, 42.0);
         EXPECT_EQ(c.getStoredValue("r").type, Type::real);
         EXPECT_EQ(c.getStoredValue("r").real, 2.5);
         EXPECT_EQ(c.getStoredValue("t").type, Type::text);
         EXPECT_EQ(c.getStoredValue("b").type, Type::blob);
         EXPECT_EQ(c.getStoredValue("n").type, Type::null);
         // An index out of range reads as null here, whereas an unknown name below throws.
         EXPECT_EQ(c.getStoredValue(99).type, Type::null);
         EXPECT_EQ(c.getStoredValue("inf").type, Type::real);
         EXPECT_TRUE(std::isinf(c.getStoredValue("inf").real));
         EXPECT_THROW(c.getStoredValue("missing"), SqlCursorError);
         return 0;
       });
}

TEST_F(NativeStatementTest, NullAndBadIndexesFailPlainGettersAndEmptyOptionalOnes) {
  // Both causes share one error kind, so the text tells them apart: a NULL column gives the bare
  // index, a bad index gives "invalid index N".
  auto expectNull = [](const std::function<void()>& read, const std::string& text) {
    try {
      read();
      ADD_FAILURE() << "no error for " << text;
    } catch (const SqlCursorError& error) {
      EXPECT_EQ(error.kind(), SqlCursorError::Kind::nullValueFound);
      EXPECT_EQ(error.text(), text);
    }
  };
  // Three columns make 0 to 2 the valid indexes; 99 and -1 test both sides.
  rows("SELECT 'a', 1, NULL", {}, [&](const SqlCursor& c) {
    expectNull([&] { c.getString(2); }, "2");
    expectNull([&] { c.getInt(2); }, "2");
    expectNull([&] { c.getBoolean(2); }, "2");
    expectNull([&] { c.getDouble(2); }, "2");
    expectNull([&] { c.getInt64(99); }, "invalid index 99");
    expectNull([&] { c.getString(-1); }, "invalid index -1");
    EXPECT_EQ(c.getStringOptional(2), std::nullopt);
    EXPECT_EQ(c.getStringOptional(99), std::nullopt);
    EXPECT_EQ(c.getIntOptional(2), std::nullopt);
    EXPECT_EQ(c.getInt64Optional(-1), std::nullopt);
    EXPECT_EQ(c.getDoubleOptional(2), std::nullopt);
    EXPECT_EQ(c.getBooleanOptional(2), std::nullopt);
    EXPECT_EQ(c.getStringOptional(0), "a");
    EXPECT_EQ(c.getIntOptional(1), 1);
    EXPECT_EQ(c.getBooleanOptional(1), true);
    EXPECT_EQ(c.getDoubleOptional(1), 1.0);
    return 0;
  });
}

using NativeStatementDeathTest = NativeStatementTest;

TEST_F(NativeStatementDeathTest, CursorKeptBeyondItsMapperStopsTheProgram) {
  std::shared_ptr<const SqlCursor> kept;
  rows("SELECT 'x' AS v", {}, [&](const SqlCursor& c) {
    kept = c.shared_from_this();
    return c.getString(0);
  });
  // Each death check runs in a child process, so this one survives to try the next. Reads by
  // index, reads by name and the column count must all stop.
  EXPECT_DEATH(kept->getString(0), "Cursor used outside of callback");
  EXPECT_DEATH(kept->getStringOptional("v"), "Cursor used outside of callback");
  EXPECT_DEATH(kept->columnCount(), "Cursor used outside of callback");
}

// The statement is compiled and has a column, but its name map is built at the first row, and
// step() is not called here. The parentheses are escaped because the expected message is a regular
// expression.
TEST_F(NativeStatementDeathTest, ColumnNamesBeforeTheFirstRowStopsTheProgram) {
  auto statement = NativeSqliteStatement::prepare(connection.connection(), "SELECT 1 AS a");
  StatementCursor cursor(statement);
  EXPECT_DEATH(cursor.columnNames(), "columnNames is only available after step\\(\\)");
}

TEST(NativeStatementConnection, OpenFailureNamesThePathAndClosesEverything) {
  dz::testing::TempDir dir;
  // SQLite creates a missing file when asked to, but not missing directories, so this open has to
  // fail.
  std::string path = dir.file("missing/dir/x.sqlite").string();
  try {
    RawSqliteConnection::open(path, SQLITE_OPEN_READONLY);
    ADD_FAILURE() << "opened a file in a missing directory";
  } catch (const DarireruError& error) {
    ASSERT_TRUE(error.isSqliteError());
    EXPECT_EQ(error.asSqliteError().extendedResultCode, SQLITE_CANTOPEN);
    EXPECT_EQ(error.description(),
              "SQLite failure (code 14), Could not open database " + path);
  }
}

TEST(NativeStatementConnection, FileConnectionWritesAndClosesOnce) {
  dz::testing::TempDir dir;
  std::string path = dir.file("db.sqlite").string();
  {
    auto connection = RawSqliteConnection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // The temporary lease ends with this line, before the connection is moved and closed.
    NativeConnectionLease(connection.connection()).execute("CREATE TABLE t (v)");
    RawSqliteConnection moved = std::move(connection);
    // Looks at the moved-from object on purpose: it must report itself closed, so that one object
    // owns the connection.
    EXPECT_TRUE(connection.closed());
    EXPECT_FALSE(moved.closed());
    moved.close();
    EXPECT_TRUE(moved.closed());
    // Closing a second time must do no harm.
    moved.close();
  }
  // A new connection finds the table in the file, so the write outlived the closed one.
  auto reader = RawSqliteConnection::open(path, SQLITE_OPEN_READONLY);
  NativeConnectionLease lease(reader.connection());
  auto count = lease.query("SELECT count(*) FROM sqlite_master WHERE name = 't'", {},
                           [](NativeStatementIterator& it) {
                             return it.nextMapped([](const SqlCursor& c) { return c.getInt(0); });
                           });
  // The count is an optional, so a query without a row would fail here too.
  EXPECT_EQ(count, 1);
}

}  // namespace
}  // namespace dz::engine
