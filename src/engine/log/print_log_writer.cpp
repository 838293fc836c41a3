/*
 * Formats a message as one line and writes it to a C stream. log() maps the severity to an entry
 * type, adds subsystem and category, appends the text from entryText() and flushes. The mapping
 * and the text are free functions, so the capturing writer can record the same type and text.
 */
#include "engine/log/print_log_writer.h"

namespace dz::engine {

const char* toString(LogEntryType type) {
  switch (type) {
    case LogEntryType::debug: return "debug";
    case LogEntryType::info: return "info";
    case LogEntryType::error: return "error";
    case LogEntryType::fault: return "fault";
  }
  return "error";
}

LogEntryType entryTypeFor(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::debug: return LogEntryType::debug;
    case LogSeverity::info: return LogEntryType::info;
    case LogSeverity::warning:
    case LogSeverity::error: return LogEntryType::error;
    case LogSeverity::fault: return LogEntryType::fault;
  }
  return LogEntryType::error;
}

std::string entryText(const std::string& message, const std::optional<std::string>& tag) {
  // An empty tag counts as none, so no bare "[] " appears.
  if (!tag || tag->empty()) return message;
  std::string text;
  // The 3 covers the two brackets and the space: tag "Pool" and message "busy" need 4 + 4 + 3 =
  // 11.
  text.reserve(tag->size() + message.size() + 3);
  text.append("[").append(*tag).append("] ").append(message);
  return text;
}

PrintLogWriter::PrintLogWriter(std::string subsystem, std::string category)
    : PrintLogWriter(std::move(subsystem), std::move(category), stderr) {}

PrintLogWriter::PrintLogWriter(std::string subsystem, std::string category, std::FILE* stream)
    : subsystem_(std::move(subsystem)), category_(std::move(category)), stream_(stream) {}

void PrintLogWriter::log(LogSeverity severity, const std::string& message,
                         const std::optional<std::string>& tag) {
  if (stream_ == nullptr) return;
  std::string line = toString(entryTypeFor(severity));
  line.append(" ").append(subsystem_).append("/").append(category_).append(": ");
  line.append(entryText(message, tag)).append("\n");
  std::fwrite(line.data(), 1, line.size(), stream_);
  // Flushed per entry, so no line waits in the C library's buffer if the process ends abruptly.
  std::fflush(stream_);
}

}  // namespace dz::engine
