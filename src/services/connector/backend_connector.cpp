/*
 * Construction only moves each argument into its member: neither the token provider nor the
 * callbacks are called and no request is sent. The session is held through a shared pointer, so it
 * lives at least as long as the connector.
 */
#include "services/connector/backend_connector.h"

#include <utility>

namespace dz::services::connector {

DazoruBackendConnector::DazoruBackendConnector(
    TokenProvider tokenProvider, model::PlatformEndpoints endpoints,
    std::function<bool()> backendConfigured, CredentialsCallback onCredentials,
    std::shared_ptr<const engine::http::HttpSession> session)
    : tokenProvider_(std::move(tokenProvider)),
      endpoints_(std::move(endpoints)),
      backendConfigured_(std::move(backendConfigured)),
      onCredentials_(std::move(onCredentials)),
      session_(std::move(session)) {}

}  // namespace dz::services::connector
