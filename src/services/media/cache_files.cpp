#include "services/media/cache_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace dz::services {

namespace fs = std::filesystem;

fs::path ensureCacheDirectory(const fs::path& base, const std::string& name) {
  auto directory = base / name;
  std::error_code error;
  fs::create_directories(base, error);
  if (fs::create_directory(directory, error)) {
    fs::permissions(directory, fs::perms::owner_all, error);
  }
  return directory;
}

std::optional<std::string> readCacheFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

void writeCacheFile(const fs::path& file, std::string_view bytes) {
  // Written beside the file under a short name of its own (the file's name may already be as
  // long as a name can be), then renamed over it: a reader (a thumbnail load, a prefetch asking
  // whether the file is there) sees the old file or the whole new one, never a part. The name
  // starts with a dot, so that no product's clean-up matches it.
  static std::atomic<unsigned> written{0};
  const fs::path part = file.parent_path() / (".part-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(written.fetch_add(1)));
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  bool whole = true;
  std::size_t done = 0;
  while (done < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      whole = false;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) whole = false;
  std::error_code error;
  if (whole) fs::rename(part, file, error);
  if (!whole || error) fs::remove(part, error);
}

std::vector<fs::path> filesWithExtension(const fs::path& directory, std::string_view extension) {
  std::vector<fs::path> files;
  std::error_code error;
  fs::directory_iterator it(directory, error);
  if (error) return files;
  for (const auto& entry : it) {
    if (entry.path().extension() == extension) files.push_back(entry.path());
  }
  return files;
}

void removeCacheFiles(const fs::path& directory,
                      const std::function<bool(const std::string& name)>& doomed) {
  std::error_code error;
  fs::directory_iterator it(directory, error);
  if (error) return;
  for (const auto& entry : it) {
    const auto name = entry.path().filename().string();
    if (!doomed(name)) continue;
    std::error_code ignored;
    fs::remove(entry.path(), ignored);
  }
}

}  // namespace dz::services
