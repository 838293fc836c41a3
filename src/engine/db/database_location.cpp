/*
 * Turns a database name into a path that SQLite can open. The directory is looked up in
 * resolvePath, on each call, and not when the location is built, so a missing support directory
 * shows up as an error there.
 */
#include "engine/db/database_location.h"

#include "engine/db/darireru_error.h"

namespace dz::engine {

std::filesystem::path databaseDirectory(const platform::AppPaths& paths) {
  std::filesystem::path support = paths.applicationSupport();
  if (support.empty()) {
    throw DarireruError::operationFailed("Unable to find application support directory");
  }
  return support / "databases";
}

DatabaseLocation::DatabaseLocation(bool inMemory, std::string name, platform::AppPaths paths)
    : inMemory_(inMemory), name_(std::move(name)), paths_(std::move(paths)) {}

DatabaseLocation DatabaseLocation::inDefaultDirectory(std::string name, platform::AppPaths paths) {
  return DatabaseLocation(false, std::move(name), std::move(paths));
}

DatabaseLocation DatabaseLocation::inMemory() {
  return DatabaseLocation(true, ":memory:", platform::AppPaths());
}

std::string DatabaseLocation::resolvePath() const {
  if (inMemory_) return ":memory:";
  std::filesystem::path directory = databaseDirectory(paths_);
  // SQLite can create a missing database file but not a missing folder, so the directory has to
  // exist first.
  if (!std::filesystem::exists(directory)) {
    std::filesystem::create_directories(directory);
  }
  return directory.string() + "/" + name_;
}

}  // namespace dz::engine
