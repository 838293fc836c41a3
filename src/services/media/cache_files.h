#pragma once
// File helpers of the image caches. Every failure is silent: reads yield nothing, writes and
// deletions are lost, and the next access tries again.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dz::services {

// `base`/`name`, created with its parents (mode 0700 for the new leaf); a failure to create it
// is ignored and the path returned all the same.
std::filesystem::path ensureCacheDirectory(const std::filesystem::path& base,
                                           const std::string& name);

// The whole file, or nothing when it cannot be read.
std::optional<std::string> readCacheFile(const std::filesystem::path& file);

// Replaces the file with the bytes, readable and writable by the owner only (mode 0600). The
// file is whole or as it was: a reader never sees part of it, and a write that fails leaves the
// old file.
void writeCacheFile(const std::filesystem::path& file, std::string_view bytes);

// The entries of `directory` whose extension is exactly `extension` (".jpg"), in listing
// order; none when the directory cannot be listed.
std::vector<std::filesystem::path> filesWithExtension(const std::filesystem::path& directory,
                                                      std::string_view extension);

// Deletes every entry of `directory` for which `doomed(name)` is true; a directory that cannot
// be listed is left alone.
void removeCacheFiles(const std::filesystem::path& directory,
                      const std::function<bool(const std::string& name)>& doomed);

}  // namespace dz::services
