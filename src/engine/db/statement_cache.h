#pragma once
// StatementCache: the idle prepared statements of one connection, kept by their SQL text so that
// a statement run again is not compiled again. A statement is taken out while it is in use, so
// two uses of the same SQL at once (a query run inside another's rows) each get their own. At
// most `capacity` statements stay idle; beyond that the least recently returned is finalised.
//
// Not thread-safe: it belongs to one connection, which one lease uses at a time. It must be
// cleared (or destroyed) before its connection is closed.
#include <cstddef>
#include <list>
#include <string>
#include <unordered_map>

#include <sqlite3.h>

namespace dz::engine {

class StatementCache {
 public:
  explicit StatementCache(std::size_t capacity = 96) : capacity_(capacity) {}
  ~StatementCache() { clear(); }
  StatementCache(const StatementCache&) = delete;
  StatementCache& operator=(const StatementCache&) = delete;

  // An idle statement compiled from exactly `sql`, now the caller's; null when none is kept.
  sqlite3_stmt* take(const std::string& sql);

  // Keeps `statement`, compiled from `sql`, for the next take: resets it and clears its
  // bindings first. Finalises it instead when one of that SQL is kept already.
  void give(std::string sql, sqlite3_stmt* statement);

  // Finalises every idle statement.
  void clear();

  std::size_t size() const { return idle_.size(); }

 private:
  struct Entry {
    sqlite3_stmt* statement;
    std::list<std::string>::iterator age;
  };
  std::size_t capacity_;
  std::unordered_map<std::string, Entry> idle_;
  std::list<std::string> ages_;  // SQL texts of idle_, most recently returned first
};

}  // namespace dz::engine
