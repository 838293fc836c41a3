#pragma once
// Small RAII helpers for the SQL the core runs on the connection it was called on: a prepared
// statement that finalises itself, one-shot execution, and quoting of names and texts that come
// from the schema JSON, so that no name can change the meaning of generated SQL.
//
// Not thread-safe: a helper is used on the thread that runs the calling SQL function.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace dz::core {

// One prepared statement, finalised when destroyed. Errors throw CoreError with SQLite's code and
// a message naming the statement's SQL.
class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  void bindText(int index, std::string_view value);
  // Binds `value` without copying it: it must stay unchanged until the statement is reset or
  // rebound.
  void bindTextUncopied(int index, std::string_view value);
  void bindInt64(int index, std::int64_t value);
  void bindDouble(int index, double value);
  void bindNull(int index);

  // Makes the statement ready to run again; bindings are kept.
  void reset();
  // Sets every parameter to NULL.
  void clearBindings();

  // Steps once; true when a row is available, false when the statement is done.
  bool step();

  std::int64_t columnInt64(int index) const;
  bool columnIsNull(int index) const;
  // The column as UTF-8 text; NULL reads as the empty text.
  std::string columnText(int index) const;

 private:
  [[noreturn]] void fail(int resultCode) const;

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// Runs one or more statements that return no rows of interest; throws CoreError on failure.
void execute(sqlite3* db, const std::string& sql);

// Runs `sql` with `value` bound to its one parameter and returns column 0 of the first row as
// text, or nothing when there is no row or the value is NULL.
std::optional<std::string> queryText(sqlite3* db, std::string_view sql, std::string_view value);

// `name` as an SQL identifier in double quotes, inner double quotes doubled.
std::string quoteIdentifier(std::string_view name);

// `text` as an SQL string literal in single quotes, inner single quotes doubled.
std::string quoteLiteral(std::string_view text);

// True when two SQL names are the same for SQLite (ASCII case-insensitive comparison).
bool sameSqlName(std::string_view a, std::string_view b);

// Runs `body` inside SAVEPOINT `name`: released when `body` returns, rolled back to and released
// when it throws, so its changes land together or not at all. The body's exception passes on
// unchanged; should the rollback itself fail, the body's error is still the one reported.
template <class Body>
void inSavepoint(sqlite3* db, const std::string& name, Body&& body) {
  execute(db, "SAVEPOINT " + quoteIdentifier(name));
  try {
    body();
  } catch (...) {
    const std::string undo =
        "ROLLBACK TO " + quoteIdentifier(name) + "; RELEASE " + quoteIdentifier(name);
    sqlite3_exec(db, undo.c_str(), nullptr, nullptr, nullptr);
    throw;
  }
  execute(db, "RELEASE " + quoteIdentifier(name));
}

}  // namespace dz::core
