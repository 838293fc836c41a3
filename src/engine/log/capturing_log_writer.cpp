/*
 * Turns each message into an entry with the standard writer's type and text, and stores it under a
 * mutex.
 */
#include "engine/log/capturing_log_writer.h"

namespace dz::engine {

void CapturingLogWriter::log(LogSeverity severity, const std::string& message,
                             const std::optional<std::string>& tag) {
  CapturedLogEntry entry{severity, message, tag, entryTypeFor(severity), entryText(message, tag)};
  std::lock_guard<std::mutex> guard(lock_);
  entries_.push_back(std::move(entry));
}

// Copies under the lock, so later messages never alter the result.
std::vector<CapturedLogEntry> CapturingLogWriter::entries() const {
  std::lock_guard<std::mutex> guard(lock_);
  return entries_;
}

}  // namespace dz::engine
