/*
 * Runs one statement to completion on a leased connection; the inner block ends the statement's
 * use before the change count is read.
 */
#include "engine/db/native_connection_lease.h"

namespace dz::engine {

std::int64_t NativeConnectionLease::execute(std::string sql,
                                            const SqlParameterValues& parameters) const {
  {
    auto statement = NativeSqliteStatement::prepare(pointer_, std::move(sql), statements_);
    statement.bind(parameters);
    while (statement.step()) {
    }
  }
  return sqlite3_changes64(pointer_);
}

}  // namespace dz::engine
