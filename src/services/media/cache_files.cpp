#include "services/media/cache_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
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
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  ::fchmod(fd, 0600);  // a file that existed keeps its mode otherwise
  std::size_t written = 0;
  while (written < bytes.size()) {
    const auto n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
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
