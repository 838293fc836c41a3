/*
 * Each operation passes its own message to one helper, which logs it and throws, so arguments are
 * ignored and no token or identity is ever returned.
 */
#include "services/auth/stub_token_endpoint.h"

#include "services/auth/auth_error.h"
#include "services/auth/auth_log.h"

namespace dz::services::auth {
namespace {

[[noreturn]] void refuse(const char* message) {
  tokenEndpointLog().notice(message);
  throw AuthError::notConfigured();
}

}  // namespace

boost::asio::awaitable<TokenSet> StubTokenEndpoint::exchange(std::string, std::string) {
  // Control never gets past this call, but the co_return below makes the function a coroutine. The
  // log line and the exception therefore come when the result is awaited, not when exchange is
  // called.
  refuse("token exchange skipped — backend not configured (platform #30)");
  co_return TokenSet{};
}

boost::asio::awaitable<TokenSet> StubTokenEndpoint::refresh(std::string) {
  refuse("token refresh skipped — backend not configured (platform #30)");
  co_return TokenSet{};
}

boost::asio::awaitable<IdentityClaims> StubTokenEndpoint::userinfo(std::string) {
  refuse("userinfo skipped — backend not configured (platform #30)");
  co_return IdentityClaims{};
}

boost::asio::awaitable<void> StubTokenEndpoint::revoke(std::string) {
  refuse("token revoke skipped — backend not configured (platform #30)");
  co_return;
}

}  // namespace dz::services::auth
