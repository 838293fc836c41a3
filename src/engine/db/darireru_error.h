#pragma once
// DarireruError: the engine's one error type. Every failure the engine detects itself arrives
// as `operationFailed`; every SQLite failure arrives as `sqliteError` with the details SQLite
// gave. what() is the display text the application shows or logs.
//
// A DarireruError is an immutable value; copies may be passed between threads freely.
#include <cstdint>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>

namespace dz::engine {

class DarireruError : public std::exception {
 public:
  // A failure the engine detected itself. Either part may be absent.
  struct OperationFailed {
    std::optional<std::string> message;
    std::exception_ptr underlyingError;  // null when absent
  };

  // A failure reported by SQLite, as read from the connection that failed.
  struct SqliteError {
    std::int32_t extendedResultCode = 0;
    std::optional<std::int32_t> offset;       // byte offset of the error in `sql`
    std::optional<std::string> message;       // sqlite3_errmsg
    std::optional<std::string> errorString;   // sqlite3_errstr of the code
    std::optional<std::string> sql;
  };

  using Case = std::variant<OperationFailed, SqliteError>;

  static DarireruError operationFailed(std::optional<std::string> message,
                                       std::exception_ptr underlyingError = nullptr);
  static DarireruError sqliteError(SqliteError details);

  explicit DarireruError(Case value);

  const Case& value() const { return value_; }
  bool isOperationFailed() const { return std::holds_alternative<OperationFailed>(value_); }
  bool isSqliteError() const { return std::holds_alternative<SqliteError>(value_); }
  // The payload of the case; calling the wrong one throws std::bad_variant_access.
  const OperationFailed& asOperationFailed() const { return std::get<OperationFailed>(value_); }
  const SqliteError& asSqliteError() const { return std::get<SqliteError>(value_); }

  // The display text:
  //   operationFailed: the message and/or the underlying error's text joined by ": ", or
  //     "An unknown error occurred." when both are absent;
  //   sqliteError: "SQLite failure (code N)" then ": errorString", " at offset N",
  //     ", message" and " for SQL: sql", each only when present.
  const char* what() const noexcept override { return description_.c_str(); }
  const std::string& description() const { return description_; }

 private:
  Case value_;
  std::string description_;
};

// The display text of any error value: what() of a std::exception, a fixed text otherwise.
std::string errorDescription(const std::exception_ptr& error);

}  // namespace dz::engine
