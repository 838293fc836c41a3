/*
 * Adapts a logger to the line handler that request logging calls, fixing severity and tag at
 * construction.
 */
#include "engine/db/connect_options.h"

namespace dz::engine {

SyncRequestLoggerConfiguration::SyncRequestLoggerConfiguration(
    SyncRequestLogLevel requestLevel, std::shared_ptr<LoggerProtocol> logger,
    LogSeverity severity, std::optional<std::string> tag)
    : requestLevel(requestLevel),
      logHandler([logger = std::move(logger), severity, tag = std::move(tag)](
                     const std::string& line) {
        // The closure shares ownership of the logger, so the logger lives as long as any copy of
        // the handler. It is dereferenced unchecked, so it must not be null.
        switch (severity) {
          case LogSeverity::debug:
            logger->debug(line, tag);
            break;
          case LogSeverity::info:
            logger->info(line, tag);
            break;
          case LogSeverity::warning:
            logger->warning(line, tag);
            break;
          case LogSeverity::error:
            logger->error(line, tag);
            break;
          case LogSeverity::fault:
            logger->fault(line, tag);
            break;
        }
      }) {}

}  // namespace dz::engine
