/*
 * Carries out each storage operation as one closure of blocking file-system calls, which exclusive
 * runs on the pool while holding the adapter's lock. The public methods are plain functions: they
 * move their arguments into the closure at once, and the work starts when the returned awaitable
 * is awaited. The helpers in the unnamed namespace take no lock, so an operation can combine
 * several of them in one locked step.
 */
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

// Uses the overload with an error code, so a failed lookup does not throw; a path whose status
// cannot be obtained counts as no item.
bool itemExists(const fs::path& path) {
  std::error_code ignored;
  // symlink_status: a dangling link is still an item that can be removed or replaced.
  return fs::exists(fs::symlink_status(path, ignored));
}

void createParentDirectories(const fs::path& path) {
  // A bare name such as "a.jpg" has no parent part, so there is nothing to create.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
}

fs::filesystem_error lastStreamError(const char* what, const fs::path& path) {
  // errno holds the latest failure of this thread, so call this directly after the stream has
  // failed, before another library call can overwrite it.
  return fs::filesystem_error(what, path, std::error_code(errno, std::generic_category()));
}

Bytes readWholeFile(const fs::path& path) {
  // On POSIX systems opening a directory for reading can succeed, so it is refused here with a
  // definite error code.
  if (fs::is_directory(path)) {
    throw fs::filesystem_error("read", path, std::make_error_code(std::errc::is_a_directory));
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) throw lastStreamError("open", path);
  // The extra parentheses keep this from being parsed as a function declaration. An empty file
  // gives empty data.
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw lastStreamError("read", path);
  return data;
}

}  // namespace

template <typename Work>
auto FileManagerStorageAdapter::exclusive(Work work)
    -> awaitable<std::invoke_result_t<Work&>> {
  // work is held by reference because it lives in this coroutine's frame, which stays suspended
  // during the co_await below.
  auto locked = [this, &work] {
    // Locked on the pool thread, so an operation that has to wait its turn does not block the
    // caller's executor, and the mutex is not held across a suspension.
    std::lock_guard<std::mutex> guard(lock_);
    return work();
  };
  co_return co_await runBlocking(std::move(locked));
}

awaitable<std::int64_t> FileManagerStorageAdapter::saveFile(std::string filePath, Bytes data) {
  return exclusive([path = fs::path(std::move(filePath)), data = std::move(data)] {
    createParentDirectories(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw lastStreamError("open", path);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    // Closing writes out what is still buffered, so the check comes after it; a disk that fills up
    // may show only then.
    out.close();
    if (!out) throw lastStreamError("write", path);
    return static_cast<std::int64_t>(data.size());
  });
}

awaitable<Bytes> FileManagerStorageAdapter::readFile(std::string filePath,
                                                     std::optional<std::string>) {
  return exclusive([filePath = std::move(filePath)] {
    // Thrown outside the try block so that it is not wrapped as an ioError. A dangling link passes
    // this check, fails to open and does become an ioError.
    if (!itemExists(filePath)) throw DarireruAttachmentError::fileNotFound(filePath);
    try {
      return readWholeFile(filePath);
    } catch (...) {
      throw DarireruAttachmentError::ioError(std::current_exception());
    }
  });
}

awaitable<void> FileManagerStorageAdapter::deleteFile(std::string filePath) {
  return exclusive([path = fs::path(std::move(filePath))] {
    if (itemExists(path)) fs::remove_all(path);
  });
}

awaitable<bool> FileManagerStorageAdapter::fileExists(std::string filePath) {
  return exclusive([path = fs::path(std::move(filePath))] { return itemExists(path); });
}

awaitable<void> FileManagerStorageAdapter::makeDir(std::string path) {
  return exclusive([path = fs::path(std::move(path))] { fs::create_directories(path); });
}

awaitable<void> FileManagerStorageAdapter::rmDir(std::string path) {
  // remove_all treats files and directories alike, so a plain file at this path is removed as
  // well.
  return deleteFile(std::move(path));
}

awaitable<void> FileManagerStorageAdapter::copyFile(std::string sourcePath,
                                                    std::string targetPath) {
  return exclusive([sourcePath = std::move(sourcePath), target = fs::path(std::move(targetPath))] {
    if (!itemExists(sourcePath)) throw DarireruAttachmentError::fileNotFound(sourcePath);
    createParentDirectories(target);
    // Without an overwrite option fs::copy fails on an existing file, and an existing directory
    // would keep its old entries beside the copied ones.
    if (itemExists(target)) fs::remove_all(target);
    fs::copy(sourcePath, target, fs::copy_options::recursive);
  });
}

}  // namespace dz::engine
