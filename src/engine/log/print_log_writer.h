#pragma once
// PrintLogWriter: the standard writer, standing in for the platform's unified log.
//
// Each message becomes one entry, "<type> <subsystem>/<category>: <text>" on one line of its
// stream (stderr by default), written with a single call so that entries from several threads
// never interleave. The text is the message, preceded by "[tag] " when the tag is present and
// not empty; the severity travels as the entry type (warnings and errors are both "error"
// entries). Thread-safe.
#include "engine/log/logger.h"

#include <cstdio>
#include <optional>
#include <string>

namespace dz::engine {

// The kinds of entry the unified log knows.
enum class LogEntryType { debug, info, error, fault };

// "debug", "info", "error" or "fault".
const char* toString(LogEntryType type);

// debug and info map to themselves, warning and error both to error, fault to fault.
LogEntryType entryTypeFor(LogSeverity severity);

// The message, preceded by "[" tag "] " when the tag is present and not empty.
std::string entryText(const std::string& message, const std::optional<std::string>& tag);

class PrintLogWriter final : public LogWriterProtocol {
 public:
  // Writes to stderr.
  PrintLogWriter(std::string subsystem, std::string category);
  // Writes to `stream`, which must outlive the writer; a null stream writes nothing.
  PrintLogWriter(std::string subsystem, std::string category, std::FILE* stream);

  void log(LogSeverity severity, const std::string& message,
           const std::optional<std::string>& tag) override;

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
  std::FILE* stream_;
};

}  // namespace dz::engine
