#pragma once
// A fresh directory under the system's temporary directory, removed with everything in it when
// the object is destroyed. For tests that need real files.
#include <filesystem>

namespace dz::testing {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A path inside the directory; nothing is created.
  std::filesystem::path file(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace dz::testing
