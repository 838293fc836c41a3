#include "engine/sync/sync_stream_request.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "engine/db/darireru_error.h"

namespace dz::engine {
namespace {

namespace asio = boost::asio;

constexpr std::chrono::seconds kRequestTimeout(60);

// The endpoint with `path` appended to its own path.
boost::urls::url serviceURL(const std::string& endpoint, std::string_view path) {
  auto parsed = boost::urls::parse_uri_reference(endpoint);
  if (!parsed) {
    throw DarireruError::operationFailed("Invalid backend connector URL: " + endpoint);
  }
  boost::urls::url url(*parsed);
  url.set_encoded_path(std::string(url.encoded_path()) + std::string(path));
  if (!url.has_scheme() || !url.has_authority()) {
    throw DarireruError::operationFailed("Invalid resolved backend connector URL: " +
                                         std::string(url.buffer()));
  }
  return url;
}

}  // namespace

HttpRequest makeSyncStreamRequest(const DarireruCredentials& credentials,
                                  const std::string& userAgent, std::string body) {
  HttpRequest request;
  request.method = "POST";
  request.url = std::string(serviceURL(credentials.endpoint, "/sync/stream").buffer());
  request.timeout = kRequestTimeout;
  request.headers = {{"Authorization", "Token " + credentials.token},
                     {"User-Agent", userAgent},
                     {"Content-Type", "application/json"},
                     {"Accept", "application/x-ndjson"}};
  request.body = std::move(body);
  return request;
}

HttpRequest makeWriteCheckpointRequest(const DarireruCredentials& credentials,
                                       const std::string& clientId,
                                       const std::string& userAgent) {
  auto url = serviceURL(credentials.endpoint, "/write-checkpoint2.json");
  url.remove_query();
  url.params().append({"client_id", clientId});
  HttpRequest request;
  request.method = "GET";
  request.url = std::string(url.buffer());
  request.timeout = kRequestTimeout;
  request.headers = {{"Authorization", "Token " + credentials.token}, {"User-Agent", userAgent}};
  return request;
}

asio::awaitable<std::unique_ptr<SyncLineResponse>> openSyncStream(
    HttpClient& client, HttpRequest request,
    std::function<asio::awaitable<void>()> onUnauthorized) {
  const std::string url = request.url;
  std::optional<StreamingResponse> opened;
  std::exception_ptr unauthorized;
  try {
    opened = co_await client.sendStreamingRequest(std::move(request));
  } catch (const UnexpectedResponseError& error) {
    if (error.response.status != 401) throw;
    unauthorized = std::current_exception();
  }
  if (unauthorized) {
    // A handler cannot await, so the error is kept and rethrown after the callback.
    co_await onUnauthorized();
    std::rethrow_exception(unauthorized);
  }
  const int status = opened->response.status;
  if (status == 401) co_await onUnauthorized();
  if (status != 200) {
    throw DarireruError::operationFailed("POST " + url + " failed with status code " +
                                         std::to_string(status));
  }
  co_return std::move(opened->lines);
}

}  // namespace dz::engine
