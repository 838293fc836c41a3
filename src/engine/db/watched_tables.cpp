/*
 * Resolves a statement's tables with two queries run one after the other. The rows of the first
 * become ExplainQueryResult values, watchedRootPages filters them down to page numbers, and those
 * numbers are the only input of the second.
 */
#include "engine/db/watched_tables.h"

#include <exception>
#include <utility>

#include <nlohmann/json.hpp>

#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"
#include "engine/db/query_interface.h"
#include "engine/db/sql_cursor.h"

namespace dz::engine {

namespace {

// json_each unpacks one bound JSON array, so the same statement serves a plan with many pages; an
// empty array matches no row.
constexpr const char* kTablesOfRootPagesSql =
    "SELECT tbl_name FROM sqlite_master WHERE rootpage IN "
    "(SELECT json_each.value FROM json_each(?))";

std::string firstColumnText(const SqlCursor& cursor) { return cursor.getString(0); }

}  // namespace

ExplainQueryResult ExplainQueryResult::fromRow(const SqlCursor& cursor) {
  return ExplainQueryResult{cursor.getString(0), cursor.getString(1), cursor.getInt64(2),
                            cursor.getInt64(3), cursor.getInt64(4)};
}

std::vector<std::int64_t> watchedRootPages(const std::vector<ExplainQueryResult>& plan) {
  std::vector<std::int64_t> pages;
  for (const auto& instruction : plan) {
    const bool opensCursor = instruction.opcode == "OpenRead" || instruction.opcode == "OpenWrite";
    // Page numbers are counted per database: page 5 opened with p3 = 1 could match an unrelated
    // table at page 5 in the main sqlite_master.
    if (opensCursor && instruction.p3 == 0 && instruction.p2 != 0) {
      pages.push_back(instruction.p2);
    }
  }
  return pages;
}

boost::asio::awaitable<TableNames> resolveWatchedTables(Queries& db, std::string sql,
                                                        SqlParameters parameters) {
  const std::vector<ExplainQueryResult> plan =
      co_await db.getAll("EXPLAIN " + sql, std::move(parameters), &ExplainQueryResult::fromRow);
  std::exception_ptr failure;
  try {
    // Pages 2 and 5 are bound as the single text "[2,5]"; a page listed twice does no harm inside
    // IN.
    SqlParameters pages{nlohmann::json(watchedRootPages(plan)).dump()};
    const std::vector<std::string> names =
        co_await db.getAll(kTablesOfRootPagesSql, std::move(pages), &firstColumnText);
    co_return TableNames(names.begin(), names.end());
  } catch (...) {
    failure = std::current_exception();
  }
  if (isCancellation(failure)) std::rethrow_exception(failure);
  throw DarireruError::operationFailed("Could not determine watched query tables", failure);
}

}  // namespace dz::engine
