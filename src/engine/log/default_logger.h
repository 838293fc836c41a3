#pragma once
// DefaultLogger: the engine's logger. Drops messages below a minimum severity and hands the
// others to its writers, in list order, on the calling thread.
//
// Thread-safe: any thread may log or change the settings at any time. A change applies to every
// message logged after it; writers run outside the logger's lock, so a slow writer never holds
// up the setters (and a writer may even call them).
#include "engine/log/logger.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace dz::engine {

class DefaultLogger final : public LoggerProtocol {
 public:
  using Writers = std::vector<std::shared_ptr<LogWriterProtocol>>;

  // Without a list of writers, the logger writes through one PrintLogWriter with the subsystem
  // "com.darireru.logger" and the category "default".
  explicit DefaultLogger(LogSeverity minSeverity = LogSeverity::debug,
                         std::optional<Writers> writers = std::nullopt);

  DefaultLogger(const DefaultLogger&) = delete;
  DefaultLogger& operator=(const DefaultLogger&) = delete;

  void setMinSeverity(LogSeverity severity);
  void setWriters(Writers writers);

  void info(const std::string& message, std::optional<std::string> tag = std::nullopt) override;
  void error(const std::string& message, std::optional<std::string> tag = std::nullopt) override;
  void debug(const std::string& message, std::optional<std::string> tag = std::nullopt) override;
  void warning(const std::string& message,
               std::optional<std::string> tag = std::nullopt) override;
  void fault(const std::string& message, std::optional<std::string> tag = std::nullopt) override;

 private:
  void write(LogSeverity severity, const std::string& message,
             const std::optional<std::string>& tag);

  std::mutex lock_;  // guards the two settings
  LogSeverity minSeverity_;
  // Replaced as a whole, so a message in flight keeps the list it read.
  std::shared_ptr<const Writers> writers_;
};

}  // namespace dz::engine
