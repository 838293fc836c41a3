#pragma once
// The interfaces the engine logs through.
//
// LoggerProtocol is what every engine component holds; LogWriterProtocol is one destination of
// a logger's accepted messages. A tag is the short name of the component that logs
// ("NativeConnectionPool", "DarireruDatabase", ...). Implementations must be safe to call from
// any thread, must never throw, and must not call back into the component that logs.
#include "engine/log/log_severity.h"

#include <optional>
#include <string>

namespace dz::engine {

class LoggerProtocol {
 public:
  virtual ~LoggerProtocol() = default;

  virtual void info(const std::string& message, std::optional<std::string> tag = std::nullopt) = 0;
  virtual void error(const std::string& message, std::optional<std::string> tag = std::nullopt) = 0;
  virtual void debug(const std::string& message, std::optional<std::string> tag = std::nullopt) = 0;
  virtual void warning(const std::string& message,
                       std::optional<std::string> tag = std::nullopt) = 0;
  virtual void fault(const std::string& message, std::optional<std::string> tag = std::nullopt) = 0;
};

class LogWriterProtocol {
 public:
  virtual ~LogWriterProtocol() = default;

  // Writes one message. Called on the logging thread, possibly on several threads at once.
  virtual void log(LogSeverity severity, const std::string& message,
                   const std::optional<std::string>& tag) = 0;
};

}  // namespace dz::engine
