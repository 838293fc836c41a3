#pragma once
// Key-value preferences that survive restarts, standing in for the phone's user defaults.
// Values are JSON values (strings, numbers, booleans, objects). A Preferences object is safe for
// concurrent use from several threads.
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace dz::platform {

class Preferences {
 public:
  virtual ~Preferences() = default;

  // The stored value, or nullopt when the key is absent.
  virtual std::optional<nlohmann::json> get(const std::string& key) const = 0;
  // Stores the value under the key, replacing any previous value.
  virtual void set(const std::string& key, const nlohmann::json& value) = 0;
  // Removes the key; removing an absent key does nothing.
  virtual void remove(const std::string& key) = 0;
  // Every stored key, in lexicographic order.
  virtual std::vector<std::string> keys() const = 0;

  // Typed reads: nullopt when the key is absent or holds a value of another type.
  std::optional<std::string> getString(const std::string& key) const;
  std::optional<bool> getBool(const std::string& key) const;
  std::optional<double> getDouble(const std::string& key) const;
  std::optional<long long> getInt(const std::string& key) const;
  bool contains(const std::string& key) const { return get(key).has_value(); }
};

// Preferences held in memory only; for tests and for previews.
class MemoryPreferences : public Preferences {
 public:
  std::optional<nlohmann::json> get(const std::string& key) const override;
  void set(const std::string& key, const nlohmann::json& value) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() const override;

 private:
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
};

// Preferences kept in one JSON file. Every change rewrites the file atomically (a temporary
// file in the same directory, flushed, then renamed over the old one), so a crash leaves either
// the old or the new contents. A missing file reads as empty; an unreadable or corrupt file is
// moved aside to "<file>.corrupt" and reads as empty, so the app still starts.
class FilePreferences : public Preferences {
 public:
  explicit FilePreferences(std::filesystem::path file);
  FilePreferences(const FilePreferences&) = delete;
  FilePreferences& operator=(const FilePreferences&) = delete;

  // The file in the user's configuration directory ($XDG_CONFIG_HOME, else ~/.config) under
  // "dazoru-commerce/preferences.json".
  static std::filesystem::path defaultFile();

  std::optional<nlohmann::json> get(const std::string& key) const override;
  void set(const std::string& key, const nlohmann::json& value) override;
  void remove(const std::string& key) override;
  std::vector<std::string> keys() const override;

  const std::filesystem::path& file() const { return file_; }

 private:
  void writeLocked() const;

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace dz::platform
