#pragma once
// CapturingLogWriter: a writer for tests that keeps every message it is given, as the standard
// writer would have written it. Thread-safe.
#include "engine/log/logger.h"
#include "engine/log/print_log_writer.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dz::engine {

struct CapturedLogEntry {
  LogSeverity severity;
  std::string message;
  std::optional<std::string> tag;
  LogEntryType type;  // the entry type the standard writer would use
  std::string text;   // the entry text the standard writer would write

  friend bool operator==(const CapturedLogEntry&, const CapturedLogEntry&) = default;
};

class CapturingLogWriter final : public LogWriterProtocol {
 public:
  void log(LogSeverity severity, const std::string& message,
           const std::optional<std::string>& tag) override;

  // Everything logged so far, oldest first.
  std::vector<CapturedLogEntry> entries() const;

 private:
  mutable std::mutex lock_;
  std::vector<CapturedLogEntry> entries_;
};

}  // namespace dz::engine
