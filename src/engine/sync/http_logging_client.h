#pragma once
// LoggingClient: an HttpClient that forwards to another and reports the traffic, as texts, to a
// log handler, by level:
//
//   text                                                  all headers body info none
//   "Starting request to " + method + " " + URL            x     x      x    x
//   "with header " + name + ": " + value (each request)    x     x
//   "with body: " + request body                           x            x
//   "sending request"                                      x     x      x    x
//   "Got response code " + status + " on " + URL           x     x      x    x
//   "with header " + name + ": " + value (each response)   x     x
//   "  Response: " + body (plain request only)             x            x
//   "Response line: " + line (each stream line)            x            x
//   "End of response" (end of the stream)                  x            x
//   "Error: " + error (the request failed)                 x     x      x    x
//
// Bodies that are not valid UTF-8 are not logged. An error while reading stream lines is passed
// on without a log text. The handler may be called from any thread.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/db/connect_options.h"
#include "engine/sync/http_client.h"

namespace dz::engine {

// Made with std::make_shared: the line streams it returns keep it alive.
class LoggingClient : public HttpClient, public std::enable_shared_from_this<LoggingClient> {
 public:
  LoggingClient(std::shared_ptr<HttpClient> inner, SyncRequestLoggerConfiguration logger)
      : inner(std::move(inner)), logger(std::move(logger)) {}

  boost::asio::awaitable<StreamingResponse> sendStreamingRequest(HttpRequest request) override;
  boost::asio::awaitable<HttpResult> sendRequest(HttpRequest request) override;

  const std::shared_ptr<HttpClient> inner;
  const SyncRequestLoggerConfiguration logger;

  // Logs `text` when the level logs texts of that kind.
  void logInfo(const std::string& text) const;
  void logHeaders(const std::string& text) const;
  void logBody(const std::string& text) const;

 private:
  void logRequest(const HttpRequest& request) const;
  void logResponse(const HttpResponse& response) const;
  // Awaits the inner request; logs its error (and rethrows it) or its response head.
  template <typename Result>
  boost::asio::awaitable<Result> awaitLogged(boost::asio::awaitable<Result> sending) const;
};

// The line stream a LoggingClient returns: logs each line read through it and the end.
class LogSyncLines : public SyncLineResponse {
 public:
  LogSyncLines(std::shared_ptr<const LoggingClient> logger, std::unique_ptr<SyncLineResponse> inner)
      : logger(std::move(logger)), inner(std::move(inner)) {}

  std::unique_ptr<SyncLineResponseIterator> makeIterator() override;

  const std::shared_ptr<const LoggingClient> logger;
  const std::unique_ptr<SyncLineResponse> inner;
};

}  // namespace dz::engine
