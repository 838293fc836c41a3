/*
 * Converts severities to names and raw integers to severities, using the fixed numbering 0 to 4.
 */
#include "engine/log/log_severity.h"

namespace dz::engine {

std::string_view toString(LogSeverity severity) {
  switch (severity) {
    case LogSeverity::debug: return "DEBUG";
    case LogSeverity::info: return "INFO";
    case LogSeverity::warning: return "WARNING";
    case LogSeverity::error: return "ERROR";
    case LogSeverity::fault: return "FAULT";
  }
  // Reached only by a value cast from outside the enumerators.
  return "UNKNOWN";
}

std::optional<LogSeverity> logSeverityFromRawValue(int raw) {
  // Checked before the cast: 4 passes, 5 gives nullopt.
  if (raw < 0 || raw >= static_cast<int>(kAllLogSeverities.size())) return std::nullopt;
  return static_cast<LogSeverity>(raw);
}

}  // namespace dz::engine
