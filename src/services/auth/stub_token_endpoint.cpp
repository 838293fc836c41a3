#include "services/auth/stub_token_endpoint.h"

#include "services/auth/auth_error.h"
#include "services/auth/auth_log.h"

namespace dz::services::auth {

boost::asio::awaitable<TokenSet> StubTokenEndpoint::exchange(std::string, std::string) {
  tokenEndpointLog().notice("token exchange skipped — backend not configured (platform #30)");
  throw AuthError::notConfigured();
  co_return TokenSet{};
}

boost::asio::awaitable<TokenSet> StubTokenEndpoint::refresh(std::string) {
  tokenEndpointLog().notice("token refresh skipped — backend not configured (platform #30)");
  throw AuthError::notConfigured();
  co_return TokenSet{};
}

boost::asio::awaitable<IdentityClaims> StubTokenEndpoint::userinfo(std::string) {
  tokenEndpointLog().notice("userinfo skipped — backend not configured (platform #30)");
  throw AuthError::notConfigured();
  co_return IdentityClaims{};
}

boost::asio::awaitable<void> StubTokenEndpoint::revoke(std::string) {
  tokenEndpointLog().notice("token revoke skipped — backend not configured (platform #30)");
  throw AuthError::notConfigured();
  co_return;
}

}  // namespace dz::services::auth
