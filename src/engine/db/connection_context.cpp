/*
 * Implements the context pinned to one thread. Both operations get their lease from pinnedLease,
 * so neither reaches the connection without passing the thread check.
 */
#include "engine/db/connection_context.h"

namespace dz::engine {

// The SQL is quoted as written, with its "?" placeholders and without the bound values.
DarireruError ConnectionContext::emptyResultError(const std::string& sql) {
  return DarireruError::operationFailed("Expected " + sql +
                                        " to return a row, but got an empty result set.");
}

const NativeConnectionLease& ConnectionLeaseContext::pinnedLease() const {
  if (std::this_thread::get_id() != owningThread_) {
    throw DarireruError::operationFailed(
        "A ConnectionLeaseContext may not be used on multiple threads");
  }
  return lease_;
}

std::int64_t ConnectionLeaseContext::execute(const std::string& sql,
                                             const SqlParameters& parameters) {
  // Checked before the parameters are converted, so on a wrong thread the thread error wins over
  // one about a bad parameter.
  const auto& lease = pinnedLease();
  return lease.execute(sql, convertParameters(parameters));
}

void ConnectionLeaseContext::query(const std::string& sql, const SqlParameters& parameters,
                                   const std::function<void(NativeStatementIterator&)>& body) {
  const auto& lease = pinnedLease();
  lease.query(sql, convertParameters(parameters), body);
}

}  // namespace dz::engine
