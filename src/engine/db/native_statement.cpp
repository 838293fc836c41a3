/*
 * Carries a compiled SQLite statement through its life: prepare takes an idle one from the cache
 * or compiles the text, bind fills its parameters, step moves from row to row, and destruction
 * hands it back when there is a cache. Cursors read the current row through the same handle,
 * either strictly, throwing on NULL or a bad index, or optionally, returning nothing.
 */
#include "engine/db/native_statement.h"

#include <limits>

#include "engine/async/fatal_error.h"
#include "model/unicode_text.h"

namespace dz::engine {

// SQLite keeps one error state per connection, so this has to run straight after the failed call;
// another call on the connection could replace the code, offset and message.
DarireruError errorFromConnection(sqlite3* connection, std::optional<std::string> sql) {
  DarireruError::SqliteError details;
  details.extendedResultCode = sqlite3_extended_errcode(connection);
  if (const char* text = sqlite3_errstr(details.extendedResultCode)) details.errorString = text;
  // The offset is -1 when the error points at no place in the SQL.
  if (int offset = sqlite3_error_offset(connection); offset >= 0) details.offset = offset;
  if (const char* message = sqlite3_errmsg(connection)) details.message = message;
  details.sql = std::move(sql);
  return DarireruError::sqliteError(std::move(details));
}

NativeSqliteStatement NativeSqliteStatement::prepare(sqlite3* connection, std::string sql) {
  return prepare(connection, std::move(sql), nullptr);
}

NativeSqliteStatement NativeSqliteStatement::prepare(sqlite3* connection, std::string sql,
                                                     StatementCache* cache) {
  // A hit skips compilation. The text travels with the statement because errors quote it and the
  // destructor needs it to give the statement back.
  if (cache) {
    if (sqlite3_stmt* idle = cache->take(sql)) {
      return NativeSqliteStatement(connection, idle, std::move(sql), cache);
    }
  }
  // The length is passed as an int. A larger size could turn negative in the cast, which SQLite
  // takes to mean "read up to the first NUL".
  if (sql.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    throw DarireruError::operationFailed("SQL text is too long to prepare");
  }
  sqlite3_stmt* stmt = nullptr;
  // The persistent flag tells SQLite that a cached statement will be kept for a long time. The
  // final null means that the position of any text after the first statement is not reported.
  int result = sqlite3_prepare_v3(connection, sql.data(), static_cast<int>(sql.size()),
                                  cache ? SQLITE_PREPARE_PERSISTENT : 0, &stmt, nullptr);
  if (result != SQLITE_OK) throw errorFromConnection(connection, std::move(sql));
  if (stmt == nullptr) {
    // SQLite reports success but compiles nothing for white space or comments alone.
    throw DarireruError::operationFailed("SQL text holds no statement: " + sql);
  }
  return NativeSqliteStatement(connection, stmt, std::move(sql), cache);
}

NativeSqliteStatement::~NativeSqliteStatement() {
  // release() gives up ownership, so the handle passed to the cache is not also disposed of by
  // stmt_.
  if (cache_ && stmt_) cache_->give(std::move(sql_), stmt_.release());
}

// Fills parameters by position, counted from 1 as SQLite does: three values go to positions 1, 2
// and 3. A value beyond the last parameter makes SQLite return a range error, which is thrown.
// Binding must come before the first step, since SQLite refuses it on a running statement.
void NativeSqliteStatement::bind(const SqlParameterValues& values) {
  sqlite3_stmt* stmt = stmt_.get();
  int position = 0;
  for (const auto& value : values) {
    ++position;
    int result;
    if (!value) {
      result = sqlite3_bind_null(stmt, position);
    } else {
      result = std::visit(
          [&](const auto& v) -> int {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
              return sqlite3_bind_int(stmt, position, v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, std::string>) {
              // SQLITE_TRANSIENT makes SQLite copy the bytes, so the caller's values need not
              // outlive this call.
              return sqlite3_bind_text64(stmt, position, v.data(), v.size(), SQLITE_TRANSIENT,
                                         SQLITE_UTF8);
            } else if constexpr (std::is_same_v<T, std::int64_t>) {
              return sqlite3_bind_int64(stmt, position, v);
            } else if constexpr (std::is_same_v<T, std::int32_t>) {
              return sqlite3_bind_int(stmt, position, v);
            } else if constexpr (std::is_same_v<T, double>) {
              return sqlite3_bind_double(stmt, position, v);
            } else {
              static_assert(std::is_same_v<T, Bytes>);
              // Empty bytes may have a null data pointer, and binding a null pointer would store
              // NULL instead of an empty blob.
              if (v.empty()) return sqlite3_bind_zeroblob(stmt, position, 0);
              return sqlite3_bind_blob64(stmt, position, v.data(), v.size(), SQLITE_TRANSIENT);
            }
          },
          value->value);
    }
    if (result != SQLITE_OK) throw errorFromConnection(connection_, sql_);
  }
}

bool NativeSqliteStatement::step() {
  int result = sqlite3_step(stmt_.get());
  if (result == SQLITE_DONE) return false;
  if (result != SQLITE_ROW) throw errorFromConnection(connection_, sql_);
  // Names are collected once, on the first row, so a statement that yields no rows never has them.
  // For "select 1 as a, 2 as a" the map ends with a at index 1.
  if (!resolvedColumnNames_) {
    ColumnNameMap names;
    int count = sqlite3_column_count(stmt_.get());
    for (int index = 0; index < count; ++index) {
      const char* name = sqlite3_column_name(stmt_.get(), index);
      // A later column with the same name replaces the earlier one.
      names.insert_or_assign(name != nullptr ? std::string(name) : std::string(), index);
    }
    resolvedColumnNames_ = std::move(names);
  }
  return true;
}

// Reads go through here, directly or by way of the column checks below, so a cursor without a
// statement stops before SQLite is called.
sqlite3_stmt* StatementCursor::liveStatement() const {
  if (stmtPtr_ == nullptr) fatalError("Cursor used outside of callback");
  return stmtPtr_->handle();
}

sqlite3_stmt* StatementCursor::checkColumn(int index) const {
  sqlite3_stmt* stmt = liveStatement();
  // Bounds are tested first because SQLite leaves reading a column out of range undefined. With
  // three columns, index 3 is reported as "invalid index 3", while a NULL in column 2 is reported
  // as "2".
  if (index < 0 || index >= sqlite3_column_count(stmt)) {
    throw SqlCursorError::nullValueFound("invalid index " + std::to_string(index));
  }
  if (sqlite3_column_type(stmt, index) == SQLITE_NULL) {
    throw SqlCursorError::nullValueFound(std::to_string(index));
  }
  return stmt;
}

// Makes the same tests as checkColumn but answers with null, so callers cannot tell a NULL from an
// index out of range.
sqlite3_stmt* StatementCursor::readableColumn(int index) const {
  sqlite3_stmt* stmt = liveStatement();
  if (index < 0 || index >= sqlite3_column_count(stmt)) return nullptr;
  if (sqlite3_column_type(stmt, index) == SQLITE_NULL) return nullptr;
  return stmt;
}

namespace {

std::string readText(sqlite3_stmt* stmt, int index) {
  // SQLite converts a number to text to measure it, so the integer 42 counts as two bytes.
  int length = sqlite3_column_bytes(stmt, index);
  if (length == 0) return {};
  const unsigned char* text = sqlite3_column_text(stmt, index);
  if (text == nullptr) return {};
  // The byte count read before the text pointer may describe another representation.
  length = sqlite3_column_bytes(stmt, index);
  // SQLite does not check that stored text is valid UTF-8, so the bytes go through a repair. The
  // explicit length keeps a NUL inside the text from ending it early.
  return model::repairUtf8(
      std::string_view(reinterpret_cast<const char*>(text), static_cast<std::size_t>(length)));
}

}  // namespace

bool StatementCursor::getBoolean(int index) const {
  // The value is converted to an integer first, so a stored 0.5 becomes 0 and reads as false.
  return sqlite3_column_int64(checkColumn(index), index) != 0;
}

std::optional<bool> StatementCursor::getBooleanOptional(int index) const {
  sqlite3_stmt* stmt = readableColumn(index);
  if (stmt == nullptr) return std::nullopt;
  return sqlite3_column_int64(stmt, index) != 0;
}

double StatementCursor::getDouble(int index) const {
  return sqlite3_column_double(checkColumn(index), index);
}

std::optional<double> StatementCursor::getDoubleOptional(int index) const {
  sqlite3_stmt* stmt = readableColumn(index);
  if (stmt == nullptr) return std::nullopt;
  return sqlite3_column_double(stmt, index);
}

std::int64_t StatementCursor::getInt(int index) const { return getInt64(index); }

std::optional<std::int64_t> StatementCursor::getIntOptional(int index) const {
  return getInt64Optional(index);
}

std::int64_t StatementCursor::getInt64(int index) const {
  // SQLite converts other types without an error: a real 7.9 reads as 7, and text with no leading
  // number reads as 0.
  return sqlite3_column_int64(checkColumn(index), index);
}

std::optional<std::int64_t> StatementCursor::getInt64Optional(int index) const {
  sqlite3_stmt* stmt = readableColumn(index);
  if (stmt == nullptr) return std::nullopt;
  return sqlite3_column_int64(stmt, index);
}

std::string StatementCursor::getString(int index) const {
  return readText(checkColumn(index), index);
}

std::optional<std::string> StatementCursor::getStringOptional(int index) const {
  sqlite3_stmt* stmt = readableColumn(index);
  // Only NULL or a bad index gives nullopt; empty text comes back as an empty string.
  if (stmt == nullptr) return std::nullopt;
  return readText(stmt, index);
}

StoredValue StatementCursor::getStoredValue(int index) const {
  sqlite3_stmt* stmt = readableColumn(index);
  if (stmt == nullptr) return {};
  // This is the type of the value in this row, which may differ from the column's declared type.
  // Text and blobs report their type alone, without contents.
  switch (sqlite3_column_type(stmt, index)) {
    case SQLITE_INTEGER: {
      const std::int64_t value = sqlite3_column_int64(stmt, index);
      // A double is exact only up to 2^53: 9007199254740993 is kept whole as the integer but
      // becomes 9007199254740992 as the double.
      return {StoredValue::Type::integer, value, static_cast<double>(value)};
    }
    case SQLITE_FLOAT:
      return {StoredValue::Type::real, 0, sqlite3_column_double(stmt, index)};
    case SQLITE_TEXT:
      return {StoredValue::Type::text};
    default:
      return {StoredValue::Type::blob};
  }
}

int StatementCursor::columnCount() const { return sqlite3_column_count(liveStatement()); }

const ColumnNameMap& StatementCursor::columnNames() const {
  // Called only for its check, so that stmtPtr_ is known to be non-null on the next line.
  liveStatement();
  const ColumnNameMap* names = stmtPtr_->resolvedColumnNames();
  if (names == nullptr) fatalError("columnNames is only available after step()");
  return *names;
}

}  // namespace dz::engine
