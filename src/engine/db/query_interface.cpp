/*
 * Implements a one-statement write as a writeLock callback, which owns the SQL and parameters
 * because it runs later.
 */
#include "engine/db/query_interface.h"

namespace dz::engine {

boost::asio::awaitable<std::int64_t> Queries::execute(std::string sql, SqlParameters parameters) {
  return writeLock([sql = std::move(sql), parameters = std::move(parameters)](
                       ConnectionContext& context) { return context.execute(sql, parameters); });
}

}  // namespace dz::engine
