#pragma once
// RawSqliteConnection: owns one SQLite connection handle and closes it (sqlite3_close_v2) when
// discarded, unless it was closed before, and the cache of its compiled statements, which it
// empties before closing. It can be moved but not copied.
//
// Not thread-safe: one lease uses a connection at a time.
#include <memory>
#include <string>

#include <sqlite3.h>

#include "engine/db/statement_cache.h"

namespace dz::engine {

class RawSqliteConnection {
 public:
  // Opens `path` with the given sqlite3_open_v2 flags (no VFS name). On failure throws
  // DarireruError::sqliteError whose code is the open result and whose message is
  // "Could not open database " + path; nothing stays open.
  static RawSqliteConnection open(const std::string& path, int flags);

  // Takes ownership of an open handle.
  explicit RawSqliteConnection(sqlite3* connection)
      : connection_(connection), statements_(std::make_unique<StatementCache>()) {}
  RawSqliteConnection(RawSqliteConnection&& other) noexcept;
  RawSqliteConnection& operator=(RawSqliteConnection&& other) noexcept;
  RawSqliteConnection(const RawSqliteConnection&) = delete;
  RawSqliteConnection& operator=(const RawSqliteConnection&) = delete;
  ~RawSqliteConnection();

  sqlite3* connection() const { return connection_; }
  bool closed() const { return connection_ == nullptr; }
  // The connection's statement cache, for its leases; valid while this object lives (null once
  // it has been moved from).
  StatementCache* statements() const { return statements_.get(); }

  // Closes the handle with SQLite's deferred close (its result ignored); later calls do nothing.
  void close();

 private:
  sqlite3* connection_;
  std::unique_ptr<StatementCache> statements_;
};

}  // namespace dz::engine
