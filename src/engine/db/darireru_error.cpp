/*
 * Builds the display text of an error once, when the error is constructed. The constructor visits
 * the variant and picks the matching describe() overload; an underlying exception goes through
 * errorDescription(), so a nested DarireruError contributes its own finished text.
 */
#include "engine/db/darireru_error.h"

#include <utility>

namespace dz::engine {

namespace {

constexpr const char* kUnknownError = "An unknown error occurred.";

std::string describe(const DarireruError::OperationFailed& failure) {
  if (failure.message && failure.underlyingError) {
    return *failure.message + ": " + errorDescription(failure.underlyingError);
  }
  if (failure.message) return *failure.message;
  if (failure.underlyingError) return errorDescription(failure.underlyingError);
  return kUnknownError;
}

// Absent parts vanish with their separators: code 1, "SQL logic error" and offset 7 give "SQLite
// failure (code 1): SQL logic error at offset 7".
std::string describe(const DarireruError::SqliteError& failure) {
  std::string text = "SQLite failure (code " + std::to_string(failure.extendedResultCode) + ")";
  if (failure.errorString) text += ": " + *failure.errorString;
  if (failure.offset) text += " at offset " + std::to_string(*failure.offset);
  if (failure.message) text += ", " + *failure.message;
  if (failure.sql) text += " for SQL: " + *failure.sql;
  return text;
}

}  // namespace

// The text is made from value_, since the parameter has been moved from; value_ must therefore
// stay declared before description_.
DarireruError::DarireruError(Case value)
    : value_(std::move(value)),
      description_(std::visit([](const auto& payload) { return describe(payload); }, value_)) {}

DarireruError DarireruError::operationFailed(std::optional<std::string> message,
                                             std::exception_ptr underlyingError) {
  return DarireruError(OperationFailed{std::move(message), std::move(underlyingError)});
}

DarireruError DarireruError::sqliteError(SqliteError details) {
  return DarireruError(std::move(details));
}

std::string errorDescription(const std::exception_ptr& error) {
  if (!error) return kUnknownError;
  try {
    // Rethrowing is how the type behind an exception_ptr is recovered. The text is copied into the
    // result before the exception can go.
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return kUnknownError;
  }
}

}  // namespace dz::engine
