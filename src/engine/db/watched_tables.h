#pragma once
// Which tables a watched query reads, found once per watch from SQLite's query plan: the
// root pages the plan opens on the main database, looked up in sqlite_master. An index's root
// page stands for its table, so a query that reaches a table only through an index still
// watches that table.
#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/db/sql_parameters.h"
#include "engine/db/table_updates.h"

namespace dz::engine {

class Queries;
class SqlCursor;

// One row of the output of "EXPLAIN <sql>": an instruction of the compiled statement.
struct ExplainQueryResult {
  std::string addr;
  std::string opcode;
  std::int64_t p1 = 0;
  std::int64_t p2 = 0;
  std::int64_t p3 = 0;

  // Reads columns 0 to 4 of a plan row.
  static ExplainQueryResult fromRow(const SqlCursor& cursor);

  friend bool operator==(const ExplainQueryResult&, const ExplainQueryResult&) = default;
};

// In plan order, the root page (p2) of every "OpenRead" or "OpenWrite" on the main database
// (p3 = 0) with a root page other than 0.
std::vector<std::int64_t> watchedRootPages(const std::vector<ExplainQueryResult>& plan);

// The names of the tables that `sql` reads, each on a read lease of `db`: first the plan of
// "EXPLAIN " + sql with `parameters` (its error is thrown unchanged), then the tables owning
// the plan's root pages. A failure of that lookup throws DarireruError::operationFailed
// "Could not determine watched query tables" with the failure as its underlying error; a
// cancellation is thrown unchanged.
boost::asio::awaitable<TableNames> resolveWatchedTables(Queries& db, std::string sql,
                                                        SqlParameters parameters);

}  // namespace dz::engine
