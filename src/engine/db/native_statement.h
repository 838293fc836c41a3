#pragma once
// NativeSqliteStatement: one prepared SQLite statement, with binding, stepping and the
// result-column name map; StatementCursor, the row cursor over it; NativeStatementIterator,
// which maps one row at a time. This is the engine's only code that calls SQLite's statement
// interface; every SQLite failure leaves it as DarireruError::sqliteError.
//
// Not thread-safe: a statement lives inside one lease operation, on that lease's thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include <sqlite3.h>

#include "engine/db/darireru_data_type.h"
#include "engine/db/darireru_error.h"
#include "engine/db/sql_cursor.h"
#include "engine/db/statement_cache.h"

namespace dz::engine {

// The connection's last error as DarireruError::sqliteError: its extended result code,
// SQLite's text for that code, the error offset (when SQLite gives one), its message and `sql`.
DarireruError errorFromConnection(sqlite3* connection, std::optional<std::string> sql);

class NativeSqliteStatement {
 public:
  // Compiles the first statement of `sql` on `connection`; anything after it is ignored. A
  // compile failure throws errorFromConnection(connection, sql). A text that holds no
  // statement (empty, white space or comments only) throws DarireruError::operationFailed
  // naming the text.
  static NativeSqliteStatement prepare(sqlite3* connection, std::string sql);
  // The same, reusing an idle statement of `sql` from `cache` when it holds one; the statement
  // goes back to `cache` (reset, bindings cleared) when this object goes. `cache` belongs to
  // `connection` and must outlive this object; null: prepare as above, finalise at the end.
  static NativeSqliteStatement prepare(sqlite3* connection, std::string sql,
                                       StatementCache* cache);

  NativeSqliteStatement(const NativeSqliteStatement&) = delete;
  NativeSqliteStatement& operator=(const NativeSqliteStatement&) = delete;
  ~NativeSqliteStatement();  // finalises the statement, or gives it back to its cache

  // Binds values[k] to parameter k+1: nullopt as NULL, bool as 0/1, text and blobs copied by
  // SQLite, an empty blob as a zero-length blob. The first failure (for example more values
  // than parameters) throws the connection's error with this statement's SQL.
  void bind(const SqlParameterValues& values);

  // Steps once. True when a row is available (the column-name map is built at the first row),
  // false when the statement is done; any other result throws the connection's error.
  bool step();

  // Runs `mapper` with a fresh cursor over the current row and returns its result. The cursor
  // is dead once the mapper returns or throws.
  template <typename Mapper>
  auto withCursor(Mapper&& mapper) -> std::invoke_result_t<Mapper&, const SqlCursor&>;

  sqlite3* connection() const { return connection_; }
  sqlite3_stmt* handle() const { return stmt_.get(); }
  const std::string& sql() const { return sql_; }
  // The column-name map, or null before the first row has been stepped.
  const ColumnNameMap* resolvedColumnNames() const {
    return resolvedColumnNames_ ? &*resolvedColumnNames_ : nullptr;
  }

 private:
  struct Finalizer {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
  };

  NativeSqliteStatement(sqlite3* connection, sqlite3_stmt* stmt, std::string sql,
                        StatementCache* cache = nullptr)
      : connection_(connection), stmt_(stmt), sql_(std::move(sql)), cache_(cache) {}

  std::optional<ColumnNameMap> resolvedColumnNames_;
  sqlite3* connection_;
  std::unique_ptr<sqlite3_stmt, Finalizer> stmt_;
  std::string sql_;
  StatementCache* cache_;
};

// The cursor a row mapper receives. Using it once its mapper has returned stops the program
// with "Cursor used outside of callback".
class StatementCursor final : public SqlCursor {
 public:
  explicit StatementCursor(const NativeSqliteStatement& statement) : stmtPtr_(&statement) {}

  using SqlCursor::getBoolean;
  using SqlCursor::getBooleanOptional;
  using SqlCursor::getDouble;
  using SqlCursor::getDoubleOptional;
  using SqlCursor::getInt;
  using SqlCursor::getIntOptional;
  using SqlCursor::getInt64;
  using SqlCursor::getInt64Optional;
  using SqlCursor::getString;
  using SqlCursor::getStringOptional;
  using SqlCursor::getStoredValue;

  bool getBoolean(int index) const override;
  std::optional<bool> getBooleanOptional(int index) const override;
  double getDouble(int index) const override;
  std::optional<double> getDoubleOptional(int index) const override;
  std::int64_t getInt(int index) const override;
  std::optional<std::int64_t> getIntOptional(int index) const override;
  std::int64_t getInt64(int index) const override;
  std::optional<std::int64_t> getInt64Optional(int index) const override;
  // Text as UTF-8; invalid byte sequences are replaced by U+FFFD.
  std::string getString(int index) const override;
  std::optional<std::string> getStringOptional(int index) const override;
  StoredValue getStoredValue(int index) const override;
  int columnCount() const override;
  // Stops the program when asked before the statement's first row.
  const ColumnNameMap& columnNames() const override;

  // Detaches the cursor from its statement; every later use stops the program.
  void invalidate() { stmtPtr_ = nullptr; }

 private:
  sqlite3_stmt* liveStatement() const;
  // Throws SqlCursorError::nullValueFound for an index out of range ("invalid index N") or a
  // NULL column ("N").
  sqlite3_stmt* checkColumn(int index) const;
  // nullptr when the column check fails.
  sqlite3_stmt* readableColumn(int index) const;

  const NativeSqliteStatement* stmtPtr_;
};

// Maps the rows of one statement, one at a time.
class NativeStatementIterator {
 public:
  explicit NativeStatementIterator(NativeSqliteStatement& stmt) : stmt_(stmt) {}

  // Steps to the next row and returns the mapper's value for it, or nullopt when there are no
  // more rows. Step failures and the mapper's own errors are thrown.
  template <typename Mapper>
  auto nextMapped(Mapper&& mapper)
      -> std::optional<std::invoke_result_t<Mapper&, const SqlCursor&>> {
    if (!stmt_.step()) return std::nullopt;
    return stmt_.withCursor(mapper);
  }

 private:
  NativeSqliteStatement& stmt_;
};

template <typename Mapper>
auto NativeSqliteStatement::withCursor(Mapper&& mapper)
    -> std::invoke_result_t<Mapper&, const SqlCursor&> {
  auto cursor = std::make_shared<StatementCursor>(*this);
  // A mapper may keep the cursor (shared_from_this); it must be dead afterwards either way.
  struct Invalidator {
    StatementCursor& cursor;
    ~Invalidator() { cursor.invalidate(); }
  } invalidator{*cursor};
  return std::invoke(mapper, static_cast<const SqlCursor&>(*cursor));
}

}  // namespace dz::engine
