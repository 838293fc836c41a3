/*
 * Turns an HTTP exchange into a stream of text lines and refuses a streamed response whose media
 * type is not the expected one. A streaming request starts the exchange, checks the type, then
 * moves the exchange into a response object whose iterators pull body bytes through a line
 * splitter on demand. The response and its iterators share one reader, so an iterator stays usable
 * after the response object is gone. Plain requests go straight to the session.
 */
#include "engine/sync/http_platform_client.h"

#include "engine/http/line_splitter.h"

namespace dz::engine {
namespace {

namespace asio = boost::asio;

constexpr const char* kLineMediaType = "application/x-ndjson";
// The most bytes of the body one read takes: a fast stream is read in few, large pieces.
constexpr std::size_t kReadSize = 256 * 1024;

// The body being read: the exchange and the bytes not yet yielded as lines.
struct LineReader {
  std::unique_ptr<http::HttpExchange> exchange;
  http::LineSplitter splitter;
  // Set once a read returns zero bytes and not cleared again; later calls of next() then skip
  // reading and only drain the splitter.
  bool bodyEnded = false;
};

class PlatformSyncLineResponseIterator : public SyncLineResponseIterator {
 public:
  explicit PlatformSyncLineResponseIterator(std::shared_ptr<LineReader> inner)
      : inner_(std::move(inner)) {}

  asio::awaitable<std::optional<SyncLine>> next() override {
    LineReader& reader = *inner_;
    while (!reader.bodyEnded) {
      if (auto line = reader.splitter.nextLine()) co_return SyncLine{std::move(*line)};
      // The body is read straight into the splitter's buffer.
      char* room = reader.splitter.prepare(kReadSize);
      const std::size_t received = co_await reader.exchange->readInto(room, kReadSize);
      if (received > 0) {
        // A read may fill less than kReadSize, so only the received bytes are committed.
        reader.splitter.commit(received);
      } else {
        reader.bodyEnded = true;
      }
    }
    if (auto line = reader.splitter.nextLine()) co_return SyncLine{std::move(*line)};
    // A body may end without a line break: for "a\nb" the first call returns "a", and a later one
    // gets "b" from here.
    if (auto last = reader.splitter.finish()) co_return SyncLine{std::move(*last)};
    co_return std::nullopt;
  }

  // Never suspends. Nothing returned means no complete line is buffered, not that the body ended;
  // only next() can tell that.
  std::optional<SyncLine> nextReceived() override {
    if (auto line = inner_->splitter.nextLine()) return SyncLine{std::move(*line)};
    return std::nullopt;
  }

 private:
  std::shared_ptr<LineReader> inner_;
};

class PlatformSyncLineResponse : public SyncLineResponse {
 public:
  explicit PlatformSyncLineResponse(std::unique_ptr<http::HttpExchange> exchange)
      : lines_(std::make_shared<LineReader>()) {
    lines_->exchange = std::move(exchange);
  }

  // A second iterator continues where the first stopped, since both use the same reader.
  std::unique_ptr<SyncLineResponseIterator> makeIterator() override {
    return std::make_unique<PlatformSyncLineResponseIterator>(lines_);
  }

 private:
  std::shared_ptr<LineReader> lines_;
};

}  // namespace

std::string unexpectedContentTypeMessage(const std::optional<std::string>& mimeType) {
  return "Invalid sync lines response, (expected application/x-ndjson, got " +
         mimeType.value_or("");
}

std::unique_ptr<SyncLineResponse> makePlatformSyncLineResponse(
    std::unique_ptr<http::HttpExchange> exchange) {
  return std::make_unique<PlatformSyncLineResponse>(std::move(exchange));
}

PlatformHttpClient::PlatformHttpClient() : PlatformHttpClient(http::HttpSession::shared()) {}

PlatformHttpClient::PlatformHttpClient(std::shared_ptr<const http::HttpSession> session)
    : session(std::move(session)) {}

asio::awaitable<StreamingResponse> PlatformHttpClient::sendStreamingRequest(HttpRequest request) {
  auto exchange = co_await session->start(std::move(request));
  const auto mimeType = exchange->response().mimeType();
  // An absent type compares unequal and is refused too. The status is not looked at, so a 401 with
  // the right type is returned as a stream.
  if (mimeType != kLineMediaType) {
    // The exchange closes here, unread.
    throw UnexpectedResponseError(exchange->response(), unexpectedContentTypeMessage(mimeType));
  }
  // Taken before the move below, which leaves this pointer null.
  HttpResponse response = exchange->response();
  co_return StreamingResponse{std::move(response),
                              makePlatformSyncLineResponse(std::move(exchange))};
}

asio::awaitable<HttpResult> PlatformHttpClient::sendRequest(HttpRequest request) {
  co_return co_await session->send(std::move(request));
}

}  // namespace dz::engine
