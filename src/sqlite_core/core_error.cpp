/*
 * Turns the C++ exception in flight into a SQLite function error by rethrowing it and catching by
 * type, derived types before std::exception.
 */
#include "sqlite_core/core_error.h"

#include <exception>
#include <new>

namespace dz::core {

void reportCurrentException(sqlite3_context* context) noexcept {
  try {
    throw;
  } catch (const CoreError& e) {
    sqlite3_result_error(context, e.what(), -1);
    // Follows the message because sqlite3_result_error() resets the code to SQLITE_ERROR.
    sqlite3_result_error_code(context, e.resultCode());
  } catch (const std::bad_alloc&) {
    sqlite3_result_error_nomem(context);
  } catch (const std::exception& e) {
    sqlite3_result_error(context, e.what(), -1);
  } catch (...) {
    sqlite3_result_error(context, "unknown error", -1);
  }
}

}  // namespace dz::core
