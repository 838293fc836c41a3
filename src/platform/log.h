#pragma once
// The unified log: English messages tagged with a subsystem and a category, written to stderr
// as "<level> <subsystem>/<category>: <message>". Safe to use from any thread. Tests may install
// a sink to capture entries.
#include <functional>
#include <string>

namespace dz::platform {

enum class LogLevel { debug, info, notice, error, fault };

const char* toString(LogLevel level);

struct LogEntry {
  LogLevel level;
  std::string subsystem;
  std::string category;
  std::string message;
};

// Receives every entry. The default sink writes to stderr.
using LogSink = std::function<void(const LogEntry&)>;

// Replaces the process-wide sink; an empty function restores the default. Returns the old one.
LogSink setLogSink(LogSink sink);

class Log {
 public:
  Log(std::string subsystem, std::string category)
      : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

  void debug(const std::string& message) const { write(LogLevel::debug, message); }
  void info(const std::string& message) const { write(LogLevel::info, message); }
  void notice(const std::string& message) const { write(LogLevel::notice, message); }
  void error(const std::string& message) const { write(LogLevel::error, message); }
  void fault(const std::string& message) const { write(LogLevel::fault, message); }
  void write(LogLevel level, const std::string& message) const;

  const std::string& subsystem() const { return subsystem_; }
  const std::string& category() const { return category_; }

 private:
  std::string subsystem_;
  std::string category_;
};

}  // namespace dz::platform
