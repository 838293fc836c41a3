#pragma once
// FileManagerStorageAdapter: LocalStorageAdapter over the local file system.
//
// Each operation is one short sequence of synchronous file-system calls, run on the engine's
// blocking pool (runBlocking) under the adapter's lock, so no two operations of one adapter
// interleave; callers resume on their own executor. Failures are the file system's
// std::filesystem::filesystem_error, passed on, except where a comment below names a
// DarireruAttachmentError. Other processes may change files between operations.
//
// Thread-safe; the adapter must outlive its operations.
#include <mutex>

#include "engine/attachments/local_storage.h"

namespace dz::engine {

class FileManagerStorageAdapter final : public LocalStorageAdapter {
 public:
  FileManagerStorageAdapter() = default;
  FileManagerStorageAdapter(const FileManagerStorageAdapter&) = delete;
  FileManagerStorageAdapter& operator=(const FileManagerStorageAdapter&) = delete;

  // Creates the parent directories first; a directory that cannot be created means nothing is
  // written.
  boost::asio::awaitable<std::int64_t> saveFile(std::string filePath, Bytes data) override;
  // Ignores the media type. No item at the path: DarireruAttachmentError::fileNotFound(path);
  // a failed read (a directory, say): DarireruAttachmentError::ioError wrapping the failure.
  boost::asio::awaitable<Bytes> readFile(std::string filePath,
                                         std::optional<std::string> mediaType) override;
  using LocalStorageAdapter::readFile;
  // A missing item is no error.
  boost::asio::awaitable<void> deleteFile(std::string filePath) override;
  // True for directories too; never fails.
  boost::asio::awaitable<bool> fileExists(std::string filePath) override;
  // An existing directory is no error.
  boost::asio::awaitable<void> makeDir(std::string path) override;
  // What deleteFile does: the directory goes with its contents; a missing one is no error.
  boost::asio::awaitable<void> rmDir(std::string path) override;
  // No item at the source: DarireruAttachmentError::fileNotFound(sourcePath), nothing created.
  // Otherwise creates the target's parent directories, removes an existing target and copies;
  // a target removed before a failed copy stays removed.
  boost::asio::awaitable<void> copyFile(std::string sourcePath, std::string targetPath) override;

 private:
  // Runs `work` on the blocking pool under the adapter's lock.
  template <typename Work>
  auto exclusive(Work work) -> boost::asio::awaitable<std::invoke_result_t<Work&>>;

  std::mutex lock_;
};

}  // namespace dz::engine
