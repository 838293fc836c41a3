#pragma once
// PlatformHttpClient: the HttpClient over the engine's HTTP session, and its line stream.
//
// Copies share the session. Safe to use from several tasks at once.
#include <memory>

#include "engine/sync/http_client.h"

namespace dz::engine {

class PlatformHttpClient : public HttpClient {
 public:
  // Over the process-wide session.
  PlatformHttpClient();
  explicit PlatformHttpClient(std::shared_ptr<const http::HttpSession> session);

  boost::asio::awaitable<StreamingResponse> sendStreamingRequest(HttpRequest request) override;
  boost::asio::awaitable<HttpResult> sendRequest(HttpRequest request) override;

  std::shared_ptr<const http::HttpSession> session;
};

// The message of UnexpectedResponseError for a response of the given media type:
// "Invalid sync lines response, (expected application/x-ndjson, got " followed by the type.
std::string unexpectedContentTypeMessage(const std::optional<std::string>& mimeType);

// The lines of a response body, split by LineSplitter as the body arrives. Destroying it, or
// cancelling the reading task, closes the connection.
std::unique_ptr<SyncLineResponse> makePlatformSyncLineResponse(
    std::unique_ptr<http::HttpExchange> exchange);

}  // namespace dz::engine
