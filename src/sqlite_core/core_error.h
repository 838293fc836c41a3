#pragma once
// CoreError: a failure inside one of the core's SQL functions. It carries the SQLite result code
// the calling statement should fail with (SQLITE_ERROR unless a nested statement reported a more
// specific code) and the message the caller sees through sqlite3_errmsg.
#include <stdexcept>
#include <string>

#include <sqlite3.h>

namespace dz::core {

class CoreError : public std::runtime_error {
 public:
  explicit CoreError(const std::string& message, int resultCode = SQLITE_ERROR)
      : std::runtime_error(message), resultCode_(resultCode) {}

  int resultCode() const { return resultCode_; }

 private:
  int resultCode_;
};

}  // namespace dz::core

namespace dz::core {

// Sets the error of the SQL function call `context` from the exception being handled: the
// CoreError's message and code, SQLITE_NOMEM for std::bad_alloc, the message of any other
// std::exception. Call only inside a catch block; no exception may cross SQLite's C frames.
void reportCurrentException(sqlite3_context* context) noexcept;

}  // namespace dz::core
