/*
 * Builds the HTTP requests for the sync service and opens the stream. Both builders get their URL
 * from serviceURL, which checks the endpoint, joins the pieces as text and checks the result
 * again, so a bad endpoint throws before a request exists to send. openSyncStream sends a built
 * request through the given client and turns the response into either its lines or an exception.
 */
#include "engine/sync/sync_stream_request.h"

#include <boost/url/parse.hpp>
#include <boost/url/url.hpp>

#include "engine/db/darireru_error.h"

namespace dz::engine {
namespace {

namespace asio = boost::asio;

constexpr std::chrono::seconds kRequestTimeout(60);

// The endpoint with `path` appended to its own path, and its query replaced by `query` when one
// is given. Assembled as text: a URL library would rewrite the doubled slash that an endpoint
// ending in "/" gives, and the service sees the path as the endpoint makes it.
std::string serviceURL(const std::string& endpoint, std::string_view path,
                       std::optional<boost::urls::url> query = std::nullopt) {
  // Relative references parse too: sync.example.com gets through here as a bare path and is
  // refused by the check on the joined text.
  auto parsed = boost::urls::parse_uri_reference(endpoint);
  if (!parsed) {
    throw DarireruError::operationFailed("Invalid backend connector URL: " + endpoint);
  }
  const auto& url = *parsed;
  std::string text;
  if (url.has_scheme()) text += std::string(url.scheme()) + ":";
  if (url.has_authority()) text += "//" + std::string(url.encoded_authority());
  text += std::string(url.encoded_path()) + std::string(path);
  if (query) {
    text += "?" + std::string(query->encoded_query());
  } else if (url.has_query()) {
    text += "?" + std::string(url.encoded_query());
  }
  if (url.has_fragment()) text += "#" + std::string(url.encoded_fragment());
  // parse_uri demands a scheme, and the authority test also refuses text such as
  // mailto:x/sync/stream, which has a scheme but no host.
  auto resolved = boost::urls::parse_uri(text);
  if (!resolved || !resolved->has_authority()) {
    throw DarireruError::operationFailed("Invalid resolved backend connector URL: " + text);
  }
  return text;
}

}  // namespace

HttpRequest makeSyncStreamRequest(const DarireruCredentials& credentials,
                                  const std::string& userAgent, std::string body) {
  HttpRequest request;
  request.method = "POST";
  request.url = serviceURL(credentials.endpoint, "/sync/stream");
  request.timeout = kRequestTimeout;
  request.headers = {{"Authorization", "Token " + credentials.token},
                     {"User-Agent", userAgent},
                     {"Content-Type", "application/json"},
                     {"Accept", "application/x-ndjson"}};
  request.body = std::move(body);
  return request;
}

HttpRequest makeWriteCheckpointRequest(const DarireruCredentials& credentials,
                                       const std::string& clientId, const std::string& userAgent) {
  boost::urls::url query;
  // The value is percent-encoded, so an id a&b becomes client_id=a%26b and cannot start a second
  // item.
  query.params().append({"client_id", clientId});
  HttpRequest request;
  request.method = "GET";
  request.url = serviceURL(credentials.endpoint, "/write-checkpoint2.json", query);
  request.timeout = kRequestTimeout;
  request.headers = {{"Authorization", "Token " + credentials.token}, {"User-Agent", userAgent}};
  return request;
}

asio::awaitable<std::unique_ptr<SyncLineResponse>> openSyncStream(
    HttpClient& client, HttpRequest request,
    std::function<asio::awaitable<void>()> onUnauthorized) {
  // Copied first, because the request is moved away below and the failure message still needs its
  // URL.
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
  // opened is filled here: an exception from the client has already left the function, directly or
  // through the rethrow above.
  const int status = opened->response.status;
  // A 401 awaits the callback and then still fails below, since it is not 200.
  if (status == 401) co_await onUnauthorized();
  if (status != 200) {
    throw DarireruError::operationFailed("POST " + url + " failed with status code " +
                                         std::to_string(status));
  }
  co_return std::move(opened->lines);
}

}  // namespace dz::engine
