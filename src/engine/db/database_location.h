#pragma once
// Where a connection pool keeps its database: a named file in the application's database
// directory ("databases" below the application-support directory), or SQLite's private
// in-memory database.
//
// A DatabaseLocation is an immutable value; it may be copied and shared between threads.
#include <filesystem>
#include <string>

#include "platform/app_paths.h"

namespace dz::engine {

// The directory that holds the database files: "databases" below the application-support
// directory of `paths`. Nothing is created. Throws DarireruError::operationFailed "Unable to find
// application support directory" when the platform names no such directory.
std::filesystem::path databaseDirectory(const platform::AppPaths& paths = platform::AppPaths());

class DatabaseLocation {
 public:
  // The file `name` in databaseDirectory(paths).
  static DatabaseLocation inDefaultDirectory(std::string name,
                                             platform::AppPaths paths = platform::AppPaths());
  // SQLite's private in-memory database ":memory:"; every connection opened on it is a database
  // of its own, so a pool over it keeps a single connection.
  static DatabaseLocation inMemory();

  bool isInMemory() const { return inMemory_; }

  // The path to hand to sqlite3_open_v2. For a file this resolves databaseDirectory() and creates
  // the directory (with its parents) when nothing exists there yet; the directory's failures
  // (DarireruError, std::filesystem::filesystem_error) pass through. ":memory:" touches nothing.
  std::string resolvePath() const;

 private:
  DatabaseLocation(bool inMemory, std::string name, platform::AppPaths paths);

  bool inMemory_;
  std::string name_;
  platform::AppPaths paths_;
};

}  // namespace dz::engine
