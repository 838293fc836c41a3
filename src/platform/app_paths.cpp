/*
 * Works out the application's data, cache and temporary directories anew on each call, from a
 * fixed root if one was given and otherwise from the environment. It only builds paths and creates
 * no directories.
 */
#include "platform/app_paths.h"

#include <cstdlib>

namespace dz::platform {

namespace {

constexpr const char* kAppDir = "dazoru-commerce";

// An XDG variable counts only when it holds an absolute path.
std::filesystem::path xdgOr(const char* variable, const char* homeRelative) {
  // A relative value is ignored: with XDG_DATA_HOME "data" and HOME "/home/u", the data directory
  // is /home/u/.local/share/dazoru-commerce.
  if (const char* value = std::getenv(variable); value != nullptr && *value == '/') {
    return value;
  }
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return std::filesystem::path(home) / homeRelative;
  }
  // With no usable HOME either, the same relative layout goes under the system's temporary
  // directory.
  return std::filesystem::temp_directory_path() / homeRelative;
}

}  // namespace

AppPaths::AppPaths() = default;
AppPaths::AppPaths(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path AppPaths::applicationSupport() const {
  // Under a root the environment is not read and the application's directory name is not added.
  if (root_) return *root_ / "support";
  return xdgOr("XDG_DATA_HOME", ".local/share") / kAppDir;
}

std::filesystem::path AppPaths::caches() const {
  if (root_) return *root_ / "caches";
  return xdgOr("XDG_CACHE_HOME", ".cache") / kAppDir;
}

std::filesystem::path AppPaths::temporary() const {
  if (root_) return *root_ / "tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp != nullptr && *tmp == '/') {
    return std::filesystem::path(tmp) / kAppDir;
  }
  return std::filesystem::path("/tmp") / kAppDir;
}

}  // namespace dz::platform
