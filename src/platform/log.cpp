/*
 * Turns each log call into an entry and passes it to the installed sink, or to stderr when none is
 * set. One process-wide mutex covers both the delivery and the swapping of sinks, so a sink is
 * never replaced while it is handling an entry.
 */
#include "platform/log.h"

#include <cstdio>
#include <mutex>

namespace dz::platform {

namespace {

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

LogSink& currentSink() {
  static LogSink sink;
  return sink;
}

void writeToStderr(const LogEntry& entry) {
  std::fprintf(stderr, "%s %s/%s: %s\n", toString(entry.level), entry.subsystem.c_str(),
               entry.category.c_str(), entry.message.c_str());
}

}  // namespace

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
  }
  return "unknown";
}

LogSink setLogSink(LogSink sink) {
  std::lock_guard lock(sinkMutex());
  LogSink old = std::move(currentSink());
  currentSink() = std::move(sink);
  return old;
}

void Log::write(LogLevel level, const std::string& message) const {
  LogEntry entry{level, subsystem_, category_, message};
  // The sink runs under the lock so that entries from several threads never interleave.
  std::lock_guard lock(sinkMutex());
  // The mutex is not recursive, so a sink must neither log nor call setLogSink.
  if (currentSink()) {
    currentSink()(entry);
  } else {
    writeToStderr(entry);
  }
}

}  // namespace dz::platform
