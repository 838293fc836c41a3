#pragma once
// The directories the application keeps its files in, following the XDG base directory rules.
// A root override places all of them under one directory, for tests.
#include <filesystem>
#include <optional>

namespace dz::platform {

class AppPaths {
 public:
  // Directories from the environment ($XDG_DATA_HOME, $XDG_CACHE_HOME, $TMPDIR, $HOME).
  AppPaths();
  // Every directory under `root`: root/support, root/caches, root/tmp.
  explicit AppPaths(std::filesystem::path root);

  // Application support: durable data such as the database ("<data home>/dazoru-commerce").
  std::filesystem::path applicationSupport() const;
  // Caches that may be deleted at any time ("<cache home>/dazoru-commerce").
  std::filesystem::path caches() const;
  // Temporary files ("$TMPDIR/dazoru-commerce", else "/tmp/dazoru-commerce").
  std::filesystem::path temporary() const;

 private:
  std::optional<std::filesystem::path> root_;
};

}  // namespace dz::platform
