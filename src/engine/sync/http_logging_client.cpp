/*
 * Wraps another HTTP client and reports its traffic without changing requests, results or errors.
 * Each send logs the request, awaits the inner client through awaitLogged, and then logs the
 * response head or the error. A plain response has its body logged at once, while a streaming one
 * gets its lines wrapped, so that each is logged as the reader takes it. The level and the
 * presence of a handler are tested in the three log methods, which everything else goes through.
 */
#include "engine/sync/http_logging_client.h"

#include "engine/db/darireru_error.h"
#include "model/unicode_text.h"

namespace dz::engine {
namespace {

namespace asio = boost::asio;
using Level = SyncRequestLogLevel;

class LogSyncLinesIterator : public SyncLineResponseIterator {
 public:
  LogSyncLinesIterator(std::shared_ptr<const LoggingClient> logger,
                       std::unique_ptr<SyncLineResponseIterator> inner)
      : logger_(std::move(logger)), inner_(std::move(inner)) {}

  asio::awaitable<std::optional<SyncLine>> next() override {
    auto line = co_await inner_->next();
    if (line) {
      logger_->logBody("Response line: " + line->contents);
    } else {
      logger_->logBody("End of response");
    }
    co_return line;
  }

  // An empty result is not logged as the end, because it may only mean that nothing has arrived
  // yet. The reader then awaits next(), which logs the line or the end, so each line is logged
  // once.
  std::optional<SyncLine> nextReceived() override {
    auto line = inner_->nextReceived();
    if (line) logger_->logBody("Response line: " + line->contents);
    return line;
  }

 private:
  std::shared_ptr<const LoggingClient> logger_;
  std::unique_ptr<SyncLineResponseIterator> inner_;
};

}  // namespace

void LoggingClient::logInfo(const std::string& text) const {
  // The handler is tested too, since calling an empty std::function would throw.
  if (logger.requestLevel != Level::none && logger.logHandler) logger.logHandler(text);
}

void LoggingClient::logHeaders(const std::string& text) const {
  const auto level = logger.requestLevel;
  if ((level == Level::all || level == Level::headers) && logger.logHandler) {
    logger.logHandler(text);
  }
}

void LoggingClient::logBody(const std::string& text) const {
  const auto level = logger.requestLevel;
  if ((level == Level::all || level == Level::body) && logger.logHandler) logger.logHandler(text);
}

void LoggingClient::logRequest(const HttpRequest& request) const {
  if (!request.method.empty() && !request.url.empty()) {
    logInfo("Starting request to " + request.method + " " + request.url);
  }
  for (const auto& [name, value] : request.headers) {
    logHeaders("with header " + name + ": " + value);
  }
  // An absent body and a binary one are both skipped silently; "sending request" still follows.
  if (request.body && model::isValidUtf8(*request.body)) logBody("with body: " + *request.body);
  logInfo("sending request");
}

void LoggingClient::logResponse(const HttpResponse& response) const {
  if (!response.url.empty()) {
    logInfo("Got response code " + std::to_string(response.status) + " on " + response.url);
  }
  for (const auto& [name, value] : response.headers) {
    logHeaders("with header " + name + ": " + value);
  }
}

// The result sits in an optional so that it can outlive the try block without Result needing a
// default constructor. Logging the response happens outside the try, so an exception from the log
// handler there is not reported as a failed request.
template <typename Result>
asio::awaitable<Result> LoggingClient::awaitLogged(asio::awaitable<Result> sending) const {
  std::optional<Result> result;
  try {
    result = co_await std::move(sending);
  } catch (...) {
    logInfo("Error: " + errorDescription(std::current_exception()));
    // Rethrows the same exception object, so callers can still catch its concrete type, such as
    // UnexpectedResponseError.
    throw;
  }
  logResponse(result->response);
  // The explicit move is required: *result is not moved implicitly, and a StreamingResponse owns a
  // unique_ptr and cannot be copied.
  co_return std::move(*result);
}

asio::awaitable<StreamingResponse> LoggingClient::sendStreamingRequest(HttpRequest request) {
  // Must come before the request is moved into the inner client.
  logRequest(request);
  auto result = co_await awaitLogged(inner->sendStreamingRequest(std::move(request)));
  // shared_from_this works only when a shared_ptr owns this client. The wrapper's share keeps the
  // logger alive for as long as the lines are read.
  result.lines = std::make_unique<LogSyncLines>(shared_from_this(), std::move(result.lines));
  co_return result;
}

asio::awaitable<HttpResult> LoggingClient::sendRequest(HttpRequest request) {
  logRequest(request);
  auto result = co_await awaitLogged(inner->sendRequest(std::move(request)));
  if (model::isValidUtf8(result.body)) logBody("  Response: " + result.body);
  co_return result;
}

std::unique_ptr<SyncLineResponseIterator> LogSyncLines::makeIterator() {
  return std::make_unique<LogSyncLinesIterator>(logger, inner->makeIterator());
}

}  // namespace dz::engine
