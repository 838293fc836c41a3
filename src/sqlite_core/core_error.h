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
