#pragma once
// HttpRequest and HttpResponse: the plain values the HTTP client sends and answers.
//
// Headers are kept as an ordered list of name/value pairs, in the order they are sent or were
// received; names compare without regard to case. Plain values, freely copied between threads.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dz::engine::http {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// The value of the first header called `name` (any case), or nullopt.
std::optional<std::string> findHeader(const HttpHeaders& headers, std::string_view name);

// A request as the caller built it. The client sends it unchanged: it adds only the Host header
// (when the caller did not set one) and the Content-Length of the body.
struct HttpRequest {
  std::string method = "GET";
  std::string url;  // absolute http:// or https:// URL
  HttpHeaders headers;
  std::optional<std::string> body;
  // The longest the client waits for any one step (connect, handshake, write, each read of the
  // head or body). An idle limit, not a cap on the whole exchange: a stream that keeps sending
  // may run for hours.
  std::chrono::milliseconds timeout{std::chrono::seconds(60)};
};

// The head of a response, available as soon as it has arrived.
struct HttpResponse {
  int status = 0;
  std::string url;  // the URL of the request it answers (redirects are not followed)
  HttpHeaders headers;

  std::optional<std::string> header(std::string_view name) const {
    return findHeader(headers, name);
  }
  // The media type of Content-Type in lower case, without parameters or surrounding blanks
  // ("application/x-ndjson" for "application/x-ndjson; charset=utf-8"); nullopt when the
  // response has no Content-Type or an empty one.
  std::optional<std::string> mimeType() const;
};

}  // namespace dz::engine::http
