#include "services/media/cache_files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "testing/temp_dir.h"

namespace dz::services {
namespace {

namespace fs = std::filesystem;

// A picture being cached while a thumbnail load (or a prefetch) reads the same file: the reader
// finds the earlier picture or the whole new one, never a file cut short.
TEST(CacheFileWrite, AReaderSeesTheOldFileOrTheWholeNewOneNeverAPart) {
  dz::testing::TempDir dir;
  const fs::path file = dir.path() / "p-picture";
  const std::string small(256 * 1024, 'a');
  const std::string large(2 * 1024 * 1024, 'b');
  writeCacheFile(file, small);

  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; i < 40; ++i) writeCacheFile(file, i % 2 == 0 ? large : small);
    writing = false;
  });
  int reads = 0;
  int cut = 0;
  while (writing) {
    const auto bytes = readCacheFile(file);
    ++reads;
    if (!bytes || (*bytes != small && *bytes != large)) ++cut;
  }
  writer.join();
  EXPECT_EQ(cut, 0) << "of " << reads << " reads";

  // What stays is the last picture, the owner's alone, with nothing beside it.
  EXPECT_EQ(readCacheFile(file), small);
  struct stat status {};
  ASSERT_EQ(::stat(file.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace dz::services
