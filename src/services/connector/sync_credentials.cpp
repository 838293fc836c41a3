// DazoruBackendConnector::fetchCredentials: the rep's access token exchanged for a sync token.
#include <nlohmann/json.hpp>

#include "services/auth/auth_error.h"
#include "services/connector/backend_connector.h"
#include "services/connector/purchase_claim.h"
#include "store/store_log.h"

namespace dz::services::connector {

namespace {

using auth::AuthError;

// The "token" of a sync-token answer; nullopt when the body is not such an answer.
std::optional<std::string> syncTokenOf(const std::string& body) {
  const auto reply = nlohmann::json::parse(body, nullptr, /*allow_exceptions=*/false);
  if (!reply.is_object()) return std::nullopt;
  const auto token = reply.find("token");
  if (token == reply.end() || !token->is_string()) return std::nullopt;
  // Not used, but a reply whose expiry is of the wrong type is not a sync-token reply.
  const auto expiresAt = reply.find("expires_at");
  if (expiresAt != reply.end() && !expiresAt->is_string() && !expiresAt->is_null()) {
    return std::nullopt;
  }
  return token->get<std::string>();
}

std::string withoutTrailingSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

}  // namespace

boost::asio::awaitable<std::optional<engine::DarireruCredentials>>
DazoruBackendConnector::fetchCredentials() {
  if (!backendConfigured_()) co_return std::nullopt;
  const auto rep = co_await tokenProvider_();
  if (!rep) co_return std::nullopt;

  engine::http::HttpRequest request;
  request.method = "GET";
  request.url = std::string(endpoints_.syncTokenURL().buffer());
  request.headers = {{"Authorization", "Bearer " + rep->accessToken},
                     {"Accept", "application/json"}};
  request.timeout = std::chrono::seconds(60);
  const auto answer = co_await session_->send(std::move(request));
  const int status = answer.response.status;
  if (status < 200 || status > 299) {
    store::storeLog().error("sync-token request failed");
    throw AuthError::server(status);
  }
  auto token = syncTokenOf(answer.body);
  if (!token) throw AuthError::decoding();

  engine::DarireruCredentials credentials(
      withoutTrailingSlash(std::string(endpoints_.syncServiceURL().buffer())), *token);
  if (onCredentials_) onCredentials_(rep->repId, canPurchaseClaim(*token));
  co_return credentials;
}

}  // namespace dz::services::connector
