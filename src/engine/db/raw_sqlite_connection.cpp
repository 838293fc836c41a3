#include "engine/db/raw_sqlite_connection.h"

#include <utility>

#include "engine/db/darireru_error.h"

namespace dz::engine {

RawSqliteConnection RawSqliteConnection::open(const std::string& path, int flags) {
  sqlite3* handle = nullptr;
  int result = sqlite3_open_v2(path.c_str(), &handle, flags, nullptr);
  if (result != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails; it must still be closed.
    sqlite3_close_v2(handle);
    DarireruError::SqliteError details;
    details.extendedResultCode = result;
    details.message = "Could not open database " + path;
    throw DarireruError::sqliteError(std::move(details));
  }
  return RawSqliteConnection(handle);
}

RawSqliteConnection::RawSqliteConnection(RawSqliteConnection&& other) noexcept
    : connection_(std::exchange(other.connection_, nullptr)),
      statements_(std::move(other.statements_)) {}

RawSqliteConnection& RawSqliteConnection::operator=(RawSqliteConnection&& other) noexcept {
  if (this != &other) {
    close();
    connection_ = std::exchange(other.connection_, nullptr);
    statements_ = std::move(other.statements_);
  }
  return *this;
}

RawSqliteConnection::~RawSqliteConnection() { close(); }

void RawSqliteConnection::close() {
  if (connection_ != nullptr) {
    // Statements left unfinalised would keep the handle open as a zombie.
    if (statements_) statements_->clear();
    sqlite3_close_v2(connection_);
    connection_ = nullptr;
  }
}

}  // namespace dz::engine
