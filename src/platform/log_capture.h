#pragma once
// Collects the log entries of one category while it lives, instead of writing them out; for
// tests that check what was logged. Installs itself as the process-wide sink and restores the
// previous sink when destroyed, so use one at a time. Safe for entries from any thread.
#include <mutex>
#include <string>
#include <vector>

#include "platform/log.h"

namespace dz::platform {

class LogCapture {
 public:
  explicit LogCapture(std::string category)
      : category_(std::move(category)), previous_(setLogSink([this](const LogEntry& entry) {
          if (entry.category != category_) return;
          std::lock_guard lock(mutex_);
          entries_.push_back(entry);
        })) {}
  ~LogCapture() { setLogSink(previous_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogEntry> entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
  }
  std::vector<std::string> messages() const {
    std::vector<std::string> result;
    for (const auto& entry : entries()) result.push_back(entry.message);
    return result;
  }

 private:
  std::string category_;
  mutable std::mutex mutex_;
  std::vector<LogEntry> entries_;
  LogSink previous_;
};

}  // namespace dz::platform
