#pragma once
// TokenEndpoint: the device's conversation with the platform's OAuth server after the login
// page: exchange an authorisation code (with its PKCE verifier) for tokens, refresh tokens, read
// who the signed-in rep is, and revoke a refresh token. Every failure is an AuthError; nothing
// is retried. Implementations hold no state of their own and may serve any number of calls at
// once; cancelling the calling coroutine cancels its request, which then fails as network.
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "services/auth/enrolled_rep.h"

namespace dz::services::auth {

// A token reply.
struct TokenSet {
  std::string accessToken;
  std::optional<std::string> refreshToken;  // when the server sent one
  std::optional<std::string> idToken;       // the OpenID Connect id token, when sent
  double expiresIn = 3600;                  // seconds; 3600 when the server sent none

  friend bool operator==(const TokenSet&, const TokenSet&) = default;
};

class TokenEndpoint {
 public:
  virtual ~TokenEndpoint() = default;

  // Tokens for an authorisation code. Fails with sessionExpired when the server refuses the
  // grant ("invalid_grant" with status 400).
  virtual boost::asio::awaitable<TokenSet> exchange(std::string code, std::string verifier) = 0;
  // New tokens for a refresh token; sessionExpired exactly as for exchange.
  virtual boost::asio::awaitable<TokenSet> refresh(std::string refreshToken) = 0;
  // Who the access token belongs to.
  virtual boost::asio::awaitable<IdentityClaims> userinfo(std::string accessToken) = 0;
  // Revokes a refresh token; returns only once the server accepted (2xx).
  virtual boost::asio::awaitable<void> revoke(std::string refreshToken) = 0;
};

}  // namespace dz::services::auth
