/*
 * Wraps SQLite's C interface so that result codes become CoreError exceptions and generated SQL is
 * quoted correctly. A Statement is prepared, bound, stepped and read in that order, and each
 * failing call goes through one function that adds SQLite's message and the SQL text. One-shot
 * execution skips the statement object, and the quoting functions share a single routine.
 */
#include "sqlite_core/sql.h"

#include <climits>

#include "sqlite_core/core_error.h"

namespace dz::core {

// Only the first statement in `sql` is compiled; text after it is ignored, since no tail pointer
// is asked for. A throwing constructor runs no destructor, hence the explicit finalize on failure.
Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) throw CoreError("SQL text too long");
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    throw CoreError(std::string(sqlite3_errmsg(db)) + " in \"" + std::string(sql) + "\"", rc);
  }
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

void Statement::bindText(int index, std::string_view value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so `value` may be a temporary.
  const int rc =
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindInt64(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindTextUncopied(int index, std::string_view value) {
  const int rc =
      sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8);
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindDouble(int index, double value) {
  const int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::bindNull(int index) {
  const int rc = sqlite3_bind_null(stmt_, index);
  if (rc != SQLITE_OK) fail(rc);
}

void Statement::reset() { sqlite3_reset(stmt_); }

void Statement::clearBindings() {
  if (stmt_ != nullptr) sqlite3_clear_bindings(stmt_);
}

bool Statement::step() {
  // A statement without any SQL (only a comment or white space) prepares to nothing.
  if (stmt_ == nullptr) return false;
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(rc);
}

std::int64_t Statement::columnInt64(int index) const { return sqlite3_column_int64(stmt_, index); }

bool Statement::columnIsNull(int index) const {
  return sqlite3_column_type(stmt_, index) == SQLITE_NULL;
}

std::string Statement::columnText(int index) const {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, index));
  if (text == nullptr) return {};
  // The length is read after the text, because fetching the text may convert the value to UTF-8
  // and change its size. Using it keeps embedded zero bytes.
  return std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, index)));
}

// sqlite3_errmsg describes the latest call on the connection, so this must run before any other
// SQLite call.
void Statement::fail(int resultCode) const {
  const char* sql = stmt_ != nullptr ? sqlite3_sql(stmt_) : nullptr;
  throw CoreError(std::string(sqlite3_errmsg(db_)) + " in \"" + (sql != nullptr ? sql : "") + "\"",
                  resultCode);
}

void execute(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    // The message is copied before sqlite3_free releases SQLite's buffer.
    std::string message = error != nullptr ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw CoreError(message + " in \"" + sql + "\"", rc);
  }
}

std::optional<std::string> queryText(sqlite3* db, std::string_view sql, std::string_view value) {
  Statement statement(db, sql);
  statement.bindText(1, value);
  if (!statement.step() || statement.columnIsNull(0)) return std::nullopt;
  return statement.columnText(0);
}

namespace {

// Doubles each inner quote: with a single quote, it's becomes 'it''s'.
std::string quoted(std::string_view text, char quote) {
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back(quote);
  for (char c : text) {
    out.push_back(c);
    if (c == quote) out.push_back(quote);
  }
  out.push_back(quote);
  return out;
}

// Independent of the locale, and bytes outside A to Z stay as they are, like SQLite's own name
// comparison.
char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

std::string quoteIdentifier(std::string_view name) { return quoted(name, '"'); }

std::string quoteLiteral(std::string_view text) { return quoted(text, '\''); }

bool sameSqlName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (asciiLower(a[i]) != asciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace dz::core
