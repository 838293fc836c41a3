#pragma once
// The seam between the token endpoint and the HTTP client: a prepared request goes out, and the
// status and body of its reply come back. The endpoint builds the requests and judges the
// replies (token_requests.h); the transport only carries them.
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/url/url.hpp>

namespace dz::services::auth {

struct TokenHttpRequest {
  std::string method;  // "POST" or "GET"
  boost::urls::url url;
  std::vector<std::pair<std::string, std::string>> headers;  // in order
  std::string body;
  std::chrono::seconds timeout{60};
};

struct TokenHttpReply {
  int status = 0;
  std::string body;
};

class TokenTransport {
 public:
  virtual ~TokenTransport() = default;

  // Sends the request once and waits for the whole reply. Returns nullopt when what came back
  // was not an HTTP reply. Throws when no reply arrived (connection, TLS, time-out,
  // cancellation); the exception's what() describes the failure.
  virtual boost::asio::awaitable<std::optional<TokenHttpReply>> send(TokenHttpRequest request) = 0;
};

}  // namespace dz::services::auth
