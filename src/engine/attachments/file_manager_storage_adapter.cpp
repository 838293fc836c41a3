#include "engine/attachments/file_manager_storage_adapter.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "engine/async/run_blocking.h"
#include "engine/attachments/attachment_error.h"

namespace dz::engine {

namespace fs = std::filesystem;
using boost::asio::awaitable;

namespace {

bool itemExists(const fs::path& path) {
  std::error_code ignored;
  // symlink_status: a dangling link is still an item that can be removed or replaced.
  return fs::exists(fs::symlink_status(path, ignored));
}

void createParentDirectories(const fs::path& path) {
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
}

fs::filesystem_error lastStreamError(const char* what, const fs::path& path) {
  return fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

Bytes readWholeFile(const fs::path& path) {
  if (fs::is_directory(path)) {
    throw fs::filesystem_error("read", path, std::make_error_code(std::errc::is_a_directory));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw lastStreamError("open", path);
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw lastStreamError("read", path);
  return data;
}

}  // namespace

FileManagerStorageAdapter::FileManagerStorageAdapter()
    : strand_(boost::asio::make_strand(blockingExecutor())) {}

awaitable<std::int64_t> FileManagerStorageAdapter::saveFile(std::string filePath, Bytes data) {
  auto save = [](fs::path path, Bytes data) -> awaitable<std::int64_t> {
    createParentDirectories(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw lastStreamError("open", path);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) throw lastStreamError("write", path);
    co_return static_cast<std::int64_t>(data.size());
  };
  return isolated(save(std::move(filePath), std::move(data)));
}

awaitable<Bytes> FileManagerStorageAdapter::readFile(std::string filePath,
                                                     std::optional<std::string>) {
  auto read = [](std::string filePath) -> awaitable<Bytes> {
    if (!itemExists(filePath)) throw DarireruAttachmentError::fileNotFound(filePath);
    try {
      co_return readWholeFile(filePath);
    } catch (...) {
      throw DarireruAttachmentError::ioError(std::current_exception());
    }
  };
  return isolated(read(std::move(filePath)));
}

awaitable<void> FileManagerStorageAdapter::deleteFile(std::string filePath) {
  auto remove = [](fs::path path) -> awaitable<void> {
    if (itemExists(path)) fs::remove_all(path);
    co_return;
  };
  return isolated(remove(std::move(filePath)));
}

awaitable<bool> FileManagerStorageAdapter::fileExists(std::string filePath) {
  auto test = [](fs::path path) -> awaitable<bool> { co_return itemExists(path); };
  return isolated(test(std::move(filePath)));
}

awaitable<void> FileManagerStorageAdapter::makeDir(std::string path) {
  auto make = [](fs::path path) -> awaitable<void> {
    fs::create_directories(path);
    co_return;
  };
  return isolated(make(std::move(path)));
}

awaitable<void> FileManagerStorageAdapter::rmDir(std::string path) {
  return deleteFile(std::move(path));
}

awaitable<void> FileManagerStorageAdapter::copyFile(std::string sourcePath,
                                                    std::string targetPath) {
  auto copy = [](std::string sourcePath, fs::path target) -> awaitable<void> {
    if (!itemExists(sourcePath)) throw DarireruAttachmentError::fileNotFound(sourcePath);
    createParentDirectories(target);
    if (itemExists(target)) fs::remove_all(target);
    fs::copy(sourcePath, target, fs::copy_options::recursive);
    co_return;
  };
  return isolated(copy(std::move(sourcePath), std::move(targetPath)));
}

}  // namespace dz::engine
