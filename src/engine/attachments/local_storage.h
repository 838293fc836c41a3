#pragma once
// LocalStorageAdapter: the file operations the attachment queue uses on the device, by path.
// FileManagerStorageAdapter (file_manager_storage_adapter.h) is the usual implementation.
//
// Implementations must be safe to call from any task; every operation may fail.
#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/db/darireru_data_type.h"

namespace dz::engine {

class LocalStorageAdapter {
 public:
  virtual ~LocalStorageAdapter() = default;

  // Writes `data` to the file at `filePath`, creating or replacing it; returns the byte count.
  virtual boost::asio::awaitable<std::int64_t> saveFile(std::string filePath, Bytes data) = 0;
  // The whole file at `filePath`.
  virtual boost::asio::awaitable<Bytes> readFile(std::string filePath,
                                                 std::optional<std::string> mediaType) = 0;
  // Removes the item at `filePath`, if any.
  virtual boost::asio::awaitable<void> deleteFile(std::string filePath) = 0;
  // Whether an item (file or directory) exists at `filePath`.
  virtual boost::asio::awaitable<bool> fileExists(std::string filePath) = 0;
  // Creates the directory, with its missing parents.
  virtual boost::asio::awaitable<void> makeDir(std::string path) = 0;
  // Removes the directory with everything in it, if it exists.
  virtual boost::asio::awaitable<void> rmDir(std::string path) = 0;
  // Copies the file at `sourcePath` to `targetPath`, replacing the target.
  virtual boost::asio::awaitable<void> copyFile(std::string sourcePath, std::string targetPath) = 0;

  // readFile without a media type.
  boost::asio::awaitable<Bytes> readFile(std::string filePath) {
    return readFile(std::move(filePath), std::nullopt);
  }
};

}  // namespace dz::engine
