#pragma once
// The options of a sync connection, taken by the database's connect: how often the sync client
// may upload, how long it pauses after a failed iteration, the parameters and metadata it gives
// the sync core at the start of every iteration, and optional logging of its HTTP requests.
//
// Plain values; safe to copy between threads. A request logger's handler is called from the
// sync client's tasks and must be safe to call from any thread.
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/db/json_value.h"
#include "engine/log/logger.h"

namespace dz::engine {

// What the sync client's logging HTTP client writes: `none` nothing; `info` one line per
// request (method and URL), one when it is sent and one with the response status; `headers`
// those and every request and response header; `body` those and the request and response
// bodies, without headers; `all` everything.
enum class SyncRequestLogLevel { all, headers, body, info, none };

struct SyncRequestLoggerConfiguration {
  using LogHandler = std::function<void(const std::string& line)>;

  SyncRequestLoggerConfiguration(SyncRequestLogLevel requestLevel, LogHandler logHandler)
      : requestLevel(requestLevel), logHandler(std::move(logHandler)) {}

  // Writes each line to `logger` with the given severity and tag.
  SyncRequestLoggerConfiguration(SyncRequestLogLevel requestLevel,
                                 std::shared_ptr<LoggerProtocol> logger, LogSeverity severity,
                                 std::optional<std::string> tag = std::nullopt);

  SyncRequestLogLevel requestLevel;
  LogHandler logHandler;
};

struct SyncClientConfiguration {
  // When present, the sync client's HTTP requests are logged through it.
  std::optional<SyncRequestLoggerConfiguration> requestLogger;
};

struct ConnectOptions {
  using Seconds = std::chrono::duration<double>;
  using Params = JsonValue::Object;
  using AppMetadata = std::map<std::string, std::string>;

  ConnectOptions(Seconds crudThrottle = Seconds(1.0), Seconds retryDelay = Seconds(5.0),
                 Params params = {},
                 std::optional<SyncClientConfiguration> clientConfiguration = std::nullopt,
                 AppMetadata appMetadata = {}, bool includeDefaultStreams = true)
      : ConnectOptions(crudThrottle, retryDelay, std::move(params), true,
                       std::move(clientConfiguration), std::move(appMetadata),
                       includeDefaultStreams) {}

  ConnectOptions(Seconds crudThrottle, Seconds retryDelay, Params params,
                 bool newClientImplementation,
                 std::optional<SyncClientConfiguration> clientConfiguration = std::nullopt,
                 AppMetadata appMetadata = {}, bool includeDefaultStreams = true)
      : crudThrottle(crudThrottle),
        retryDelay(retryDelay),
        params(std::move(params)),
        appMetadata(std::move(appMetadata)),
        newClientImplementation(newClientImplementation),
        clientConfiguration(std::move(clientConfiguration)),
        includeDefaultStreams(includeDefaultStreams) {}

  // Minimum spacing of upload attempts triggered by changes of the upload queue.
  Seconds crudThrottle;
  // Pause after a failed sync iteration.
  Seconds retryDelay;
  // Sync parameters, given to the sync core at the start of every iteration.
  Params params;
  // Application metadata, given to the sync core at the start of every iteration.
  AppMetadata appMetadata;
  bool newClientImplementation;
  std::optional<SyncClientConfiguration> clientConfiguration;
  // Whether the sync service's default streams are included.
  bool includeDefaultStreams;
};

}  // namespace dz::engine
