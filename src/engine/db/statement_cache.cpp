/*
 * Keeps idle prepared statements by SQL text: take() removes one and hands it over, give() stores
 * or finalizes it. ages_ lists the texts in idle_, newest first, so both must change together.
 */
#include "engine/db/statement_cache.h"

#include <utility>

namespace dz::engine {

sqlite3_stmt* StatementCache::take(const std::string& sql) {
  const auto found = idle_.find(sql);
  if (found == idle_.end()) return nullptr;
  sqlite3_stmt* statement = found->second.statement;
  ages_.erase(found->second.age);
  idle_.erase(found);
  return statement;
}

void StatementCache::give(std::string sql, sqlite3_stmt* statement) {
  // A failed step reports its error again from reset; the caller has seen it already.
  sqlite3_reset(statement);
  sqlite3_clear_bindings(statement);
  // The same text can be idle already if two of its statements were in use at once.
  if (capacity_ == 0 || idle_.contains(sql)) {
    sqlite3_finalize(statement);
    return;
  }
  if (idle_.size() >= capacity_) {
    const auto oldest = idle_.find(ages_.back());
    sqlite3_finalize(oldest->second.statement);
    idle_.erase(oldest);
    ages_.pop_back();
  }
  ages_.push_front(sql);
  idle_.emplace(std::move(sql), Entry{statement, ages_.begin()});
}

void StatementCache::clear() {
  for (auto& [sql, entry] : idle_) sqlite3_finalize(entry.statement);
  idle_.clear();
  ages_.clear();
}

}  // namespace dz::engine
