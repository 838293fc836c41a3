#pragma once
// The token endpoint's transport over the engine's HTTP client: each request is sent once over
// a fresh connection (TLS for https, plain http only to loopback) and its whole body is read.
// Transport failures (HttpError) and cancellation surface as exceptions, which the endpoint
// turns into AuthError::network. Safe for any number of concurrent requests.
#include <memory>

#include "engine/http/http_session.h"
#include "services/auth/token_transport.h"

namespace dz::services::auth {

class HttpSessionTokenTransport : public TokenTransport {
 public:
  explicit HttpSessionTokenTransport(
      std::shared_ptr<engine::http::HttpSession> session = engine::http::HttpSession::shared());

  boost::asio::awaitable<std::optional<TokenHttpReply>> send(TokenHttpRequest request) override;

 private:
  std::shared_ptr<engine::http::HttpSession> session_;
};

}  // namespace dz::services::auth
