#pragma once
// The token endpoint of a build without a backend: every operation logs one line (category
// "Auth") and fails with AuthError::notConfigured, sending nothing.
#include "services/auth/token_endpoint.h"

namespace dz::services::auth {

class StubTokenEndpoint : public TokenEndpoint {
 public:
  boost::asio::awaitable<TokenSet> exchange(std::string code, std::string verifier) override;
  boost::asio::awaitable<TokenSet> refresh(std::string refreshToken) override;
  boost::asio::awaitable<IdentityClaims> userinfo(std::string accessToken) override;
  boost::asio::awaitable<void> revoke(std::string refreshToken) override;
};

}  // namespace dz::services::auth
