#pragma once
// The token endpoint of a build with a backend: form POSTs to the platform's "/oauth/token" and
// "/oauth/revoke" and a GET of "/oauth/userinfo", one attempt each, through a TokenTransport.
// The client identifier and the device identifier are read afresh for every request, so an
// enrolment under way for another organisation uses that organisation's client identifier.
//
// Stateless apart from what it was made with; any number of calls may run at once.
// Logged (category "Auth", error level): "token request transport error", "revoke request
// transport error", "userinfo request transport error", and the HTTP statuses of
// token_requests.h.
#include <memory>
#include <string>

#include "model/endpoints.h"
#include "platform/preferences.h"
#include "services/auth/token_endpoint.h"
#include "services/auth/token_transport.h"

namespace dz::services::auth {

class HTTPTokenEndpoint : public TokenEndpoint {
 public:
  // `endpoints` must outlive the endpoint (PlatformEndpoints::shared() in the app).
  // `deviceName` is sent with the code exchange (platform::deviceName() in the app).
  HTTPTokenEndpoint(std::shared_ptr<TokenTransport> transport,
                    const model::PlatformEndpoints& endpoints,
                    std::shared_ptr<platform::Preferences> preferences, std::string deviceName);

  boost::asio::awaitable<TokenSet> exchange(std::string code, std::string verifier) override;
  boost::asio::awaitable<TokenSet> refresh(std::string refreshToken) override;
  boost::asio::awaitable<IdentityClaims> userinfo(std::string accessToken) override;
  boost::asio::awaitable<void> revoke(std::string refreshToken) override;

 private:
  std::string clientId() const;
  // Sends the request; a failure before any reply is logged as "<what> transport error" and
  // thrown as AuthError::network with its description.
  boost::asio::awaitable<std::optional<TokenHttpReply>> send(TokenHttpRequest request,
                                                             const char* what);

  std::shared_ptr<TokenTransport> transport_;
  const model::PlatformEndpoints& endpoints_;
  std::shared_ptr<platform::Preferences> preferences_;
  std::string deviceName_;
};

}  // namespace dz::services::auth
