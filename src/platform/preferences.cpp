/*
 * Implements key-value preferences over a JSON object, held in memory or mirrored to a file. The
 * typed reads go through the virtual get, so both stores share the same type checks. The file
 * store loads its contents once, at construction, and answers reads from memory; each change is
 * applied in memory, then written out as a whole, and undone if writing fails. One mutex per
 * object guards the values, also during the file write.
 */
#include "platform/preferences.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "platform/log.h"

namespace dz::platform {

namespace {

// Checks the type before converting, because get<T> alone would turn 2.5 into 2 for an integer
// read, or throw on a mismatch.
template <typename T>
std::optional<T> typed(const std::optional<nlohmann::json>& value,
                       bool (nlohmann::json::*is)() const noexcept) {
  if (!value || !((*value).*is)()) return std::nullopt;
  return value->get<T>();
}

std::vector<std::string> keysOf(const nlohmann::json& values) {
  std::vector<std::string> keys;
  for (auto it = values.begin(); it != values.end(); ++it) keys.push_back(it.key());
  return keys;  // nlohmann::json objects iterate in key order
}

std::optional<nlohmann::json> lookup(const nlohmann::json& values, const std::string& key) {
  auto it = values.find(key);
  if (it == values.end()) return std::nullopt;
  return *it;
}

// Reads errno when called, so a caller that cleans up first must put the saved value back.
void throwErrno(const std::string& what, const std::filesystem::path& path) {
  throw std::system_error(errno, std::generic_category(), what + " " + path.string());
}

}  // namespace

std::optional<std::string> Preferences::getString(const std::string& key) const {
  return typed<std::string>(get(key), &nlohmann::json::is_string);
}
std::optional<bool> Preferences::getBool(const std::string& key) const {
  return typed<bool>(get(key), &nlohmann::json::is_boolean);
}
std::optional<double> Preferences::getDouble(const std::string& key) const {
  // is_number also accepts integers: a stored 42 reads as 42.0, while getInt refuses 2.5.
  return typed<double>(get(key), &nlohmann::json::is_number);
}
std::optional<long long> Preferences::getInt(const std::string& key) const {
  return typed<long long>(get(key), &nlohmann::json::is_number_integer);
}

std::optional<nlohmann::json> MemoryPreferences::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return lookup(values_, key);
}
void MemoryPreferences::set(const std::string& key, const nlohmann::json& value) {
  std::lock_guard lock(mutex_);
  values_[key] = value;
}
void MemoryPreferences::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  values_.erase(key);
}
std::vector<std::string> MemoryPreferences::keys() const {
  std::lock_guard lock(mutex_);
  return keysOf(values_);
}

FilePreferences::FilePreferences(std::filesystem::path file) : file_(std::move(file)) {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;  // no file yet: empty preferences
  std::stringstream buffer;
  buffer << in.rdbuf();
  // With exceptions off, malformed text yields a discarded value, which is not an object, so it
  // takes the same path as valid JSON of another kind, such as an array.
  nlohmann::json parsed = nlohmann::json::parse(buffer.str(), nullptr, /*allow_exceptions=*/false);
  if (parsed.is_object()) {
    values_ = std::move(parsed);
    return;
  }
  // Keep the unreadable file for inspection rather than overwriting it on the next write.
  std::error_code ec;
  // The error code overload keeps a failed rename from throwing, so construction goes on.
  std::filesystem::rename(file_, file_.string() + ".corrupt", ec);
  Log("dazoru.platform", "Preferences")
      .error("Preferences file " + file_.string() + " is not a JSON object; starting empty");
}

std::filesystem::path FilePreferences::defaultFile() {
  std::filesystem::path base;
  // An unset, empty or relative XDG_CONFIG_HOME is passed over in favour of HOME.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".config";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "dazoru-commerce" / "preferences.json";
}

std::optional<nlohmann::json> FilePreferences::get(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return lookup(values_, key);
}

void FilePreferences::set(const std::string& key, const nlohmann::json& value) {
  std::lock_guard lock(mutex_);
  // dump can throw too, on strings that are not valid UTF-8, so the copy is needed for more than
  // disk errors.
  nlohmann::json previous = values_;
  values_[key] = value;
  try {
    writeLocked();
  } catch (...) {
    values_ = std::move(previous);  // memory and file stay in step
    throw;
  }
}

void FilePreferences::remove(const std::string& key) {
  std::lock_guard lock(mutex_);
  // An absent key leaves the file untouched.
  if (!values_.contains(key)) return;
  nlohmann::json previous = values_;
  values_.erase(key);
  try {
    writeLocked();
  } catch (...) {
    values_ = std::move(previous);
    throw;
  }
}

std::vector<std::string> FilePreferences::keys() const {
  std::lock_guard lock(mutex_);
  return keysOf(values_);
}

// The caller must hold mutex_, which also keeps two writes by this object from sharing the
// temporary file.
void FilePreferences::writeLocked() const {
  const auto dir = file_.parent_path();
  if (!dir.empty()) std::filesystem::create_directories(dir);
  const std::string text = values_.dump(2);
  const std::filesystem::path temp = file_.string() + ".tmp";

  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) throwErrno("cannot create", temp);
  size_t written = 0;
  // write may take fewer bytes than asked, so the loop resumes from the first unwritten byte.
  while (written < text.size()) {
    ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // close and unlink may overwrite errno, which the exception needs.
      int saved = errno;
      ::close(fd);
      ::unlink(temp.c_str());
      errno = saved;
      throwErrno("cannot write", temp);
    }
    written += static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    throwErrno("cannot flush", temp);
  }
  // Renaming only after the flush keeps the final name from pointing at data not yet on disk.
  if (::rename(temp.c_str(), file_.c_str()) != 0) {
    int saved = errno;
    ::unlink(temp.c_str());
    errno = saved;
    throwErrno("cannot replace", file_);
  }
}

}  // namespace dz::platform
