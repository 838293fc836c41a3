/*
 * Carries out the four token operations by the same three steps: build a request from the form
 * fields or the access token, pass it through send, and let the matching reply function turn the
 * answer into a result or an error. send is the one place where transport exceptions are caught,
 * so callers meet them as AuthError::network.
 */
#include "services/auth/http_token_endpoint.h"

#include "model/identifiers.h"
#include "model/tenant_slug.h"
#include "services/auth/auth_error.h"
#include "services/auth/auth_log.h"
#include "services/auth/token_requests.h"

namespace dz::services::auth {

HTTPTokenEndpoint::HTTPTokenEndpoint(std::shared_ptr<TokenTransport> transport,
                                     const model::PlatformEndpoints& endpoints,
                                     std::shared_ptr<platform::Preferences> preferences,
                                     std::string deviceName)
    : transport_(std::move(transport)),
      endpoints_(endpoints),
      preferences_(std::move(preferences)),
      deviceName_(std::move(deviceName)) {}

std::string HTTPTokenEndpoint::clientId() const {
  return endpoints_.oauthClientId(model::tenantSlug(*preferences_));
}

boost::asio::awaitable<std::optional<TokenHttpReply>> HTTPTokenEndpoint::send(
    TokenHttpRequest request, const char* what) {
  // The text is copied out because the caught exception is gone by the time the throw below needs
  // it.
  std::string failure;
  try {
    // Any reply passes through untouched, whatever its status; the callers judge it.
    co_return co_await transport_->send(std::move(request));
  } catch (const std::exception& error) {
    failure = error.what();
  }
  tokenEndpointLog().error(std::string(what) + " transport error");
  throw AuthError::network(failure);
}

boost::asio::awaitable<TokenSet> HTTPTokenEndpoint::exchange(std::string code,
                                                             std::string verifier) {
  // An awaitable of this kind starts when it is awaited, so the tenant and device are read then
  // and not at the call.
  const auto fields = exchangeFields(code, verifier, clientId(),
                                     model::deviceIdentifier(*preferences_), deviceName_);
  co_return tokenReplyResult(
      co_await send(formRequest(endpoints_.tokenURL(), fields), "token request"));
}

boost::asio::awaitable<TokenSet> HTTPTokenEndpoint::refresh(std::string refreshToken) {
  const auto fields = refreshFields(refreshToken, clientId());
  co_return tokenReplyResult(
      co_await send(formRequest(endpoints_.tokenURL(), fields), "token request"));
}

boost::asio::awaitable<IdentityClaims> HTTPTokenEndpoint::userinfo(std::string accessToken) {
  co_return userinfoReplyResult(
      co_await send(userinfoRequest(endpoints_.userinfoURL(), accessToken), "userinfo request"));
}

boost::asio::awaitable<void> HTTPTokenEndpoint::revoke(std::string refreshToken) {
  const auto fields = revokeFields(refreshToken, clientId());
  // There is no value to return; an error status such as 400 leaves here as an exception.
  revokeReplyResult(
      co_await send(formRequest(endpoints_.revokeURL(), fields), "revoke request"));
}

}  // namespace dz::services::auth
