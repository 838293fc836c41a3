/*
 * Turns a TokenHttpRequest into the engine's HttpRequest, awaits the session, and returns the
 * status and body; exceptions pass through to the caller.
 */
#include "services/auth/http_session_transport.h"

namespace dz::services::auth {

HttpSessionTokenTransport::HttpSessionTokenTransport(
    std::shared_ptr<engine::http::HttpSession> session)
    : session_(std::move(session)) {}

boost::asio::awaitable<std::optional<TokenHttpReply>> HttpSessionTokenTransport::send(
    TokenHttpRequest request) {
  engine::http::HttpRequest http;
  http.method = std::move(request.method);
  http.url = std::string(request.url.buffer());
  http.headers = std::move(request.headers);
  // A GET goes out without a body, whatever the request carries.
  if (http.method != "GET") http.body = std::move(request.body);
  http.timeout = request.timeout;
  auto result = co_await session_->send(std::move(http));
  co_return TokenHttpReply{result.response.status, std::move(result.body)};
}

}  // namespace dz::services::auth
