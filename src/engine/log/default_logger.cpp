/*
 * Filters messages by severity and passes the accepted ones to a shared, immutable list of
 * writers. The five level methods all go through write(), which reads the minimum and the list
 * together under the lock and calls the writers after releasing it. The setters take the same lock
 * and replace a whole setting, never editing a list in use.
 */
#include "engine/log/default_logger.h"

#include "engine/log/print_log_writer.h"

namespace dz::engine {

namespace {

DefaultLogger::Writers defaultWriters() {
  // This platform has no application bundle to name the subsystem after: the fallback applies.
  return {std::make_shared<PrintLogWriter>("com.darireru.logger", "default")};
}

}  // namespace

// nullopt selects the default writer, while an empty list is kept and logs nowhere.
DefaultLogger::DefaultLogger(LogSeverity minSeverity, std::optional<Writers> writers)
    : minSeverity_(minSeverity),
      writers_(std::make_shared<const Writers>(writers ? std::move(*writers) : defaultWriters())) {}

void DefaultLogger::setMinSeverity(LogSeverity severity) {
  std::lock_guard<std::mutex> guard(lock_);
  minSeverity_ = severity;
}

void DefaultLogger::setWriters(Writers writers) {
  // Declared before the guard, so after the swap the old list is released once the lock is open: a
  // writer destroyed here never runs its destructor under the lock.
  auto replacement = std::make_shared<const Writers>(std::move(writers));
  std::lock_guard<std::mutex> guard(lock_);
  writers_.swap(replacement);
}

void DefaultLogger::info(const std::string& message, std::optional<std::string> tag) {
  write(LogSeverity::info, message, tag);
}
void DefaultLogger::error(const std::string& message, std::optional<std::string> tag) {
  write(LogSeverity::error, message, tag);
}
void DefaultLogger::debug(const std::string& message, std::optional<std::string> tag) {
  write(LogSeverity::debug, message, tag);
}
void DefaultLogger::warning(const std::string& message, std::optional<std::string> tag) {
  write(LogSeverity::warning, message, tag);
}
void DefaultLogger::fault(const std::string& message, std::optional<std::string> tag) {
  write(LogSeverity::fault, message, tag);
}

void DefaultLogger::write(LogSeverity severity, const std::string& message,
                          const std::optional<std::string>& tag) {
  std::shared_ptr<const Writers> writers;
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Equal passes: with minimum warning (2), info (1) returns here and warning goes on.
    if (static_cast<int>(severity) < static_cast<int>(minSeverity_)) return;
    writers = writers_;
  }
  for (const auto& writer : *writers) writer->log(severity, message, tag);
}

}  // namespace dz::engine
