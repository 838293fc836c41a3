#pragma once
// DazoruBackendConnector: the application's side of the sync engine. It answers the engine's
// requests for sync credentials by exchanging the signed-in rep's access token for a sync token
// at the platform, and uploads the queued local changes to the platform's mutations endpoint,
// one local transaction per call.
//
// Made once at start-up and then only replaced, never changed: it holds nothing between calls
// beyond what it was made with. Both operations may be awaited from any task; the engine calls
// them one at a time per sync client. Neither blocks a thread.
//
// Failures are AuthError values (services/auth/auth_error.h) or the errors of the token provider,
// the transport and the database, passed on unchanged; see each operation.
//
// The app state makes it once, with this build's endpoints:
//
//   auto connector = std::make_shared<DazoruBackendConnector>(
//       tokenProvider, model::PlatformEndpoints::shared(),
//       [&preferences] { return model::isBackendConfigured(preferences); }, onCredentials);
//   co_await store.connect(connector);
//
// and the database it uploads from is the one the sync engine hands to uploadData.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/db/backend_connector.h"
#include "engine/http/http_session.h"
#include "model/endpoints.h"
#include "services/media/platform_access.h"

namespace dz::services::connector {

// The rep whose session is open and a current access token for the platform API; nullopt when
// no rep session is available. May throw (an expired session, for instance); callable from any
// thread.
using TokenProvider = std::function<boost::asio::awaitable<std::optional<RepAccessToken>>()>;

// Told the rep id and whether the new sync token grants the purchase permission, after every
// successful credentials fetch, on the fetching task. Must not block.
using CredentialsCallback = std::function<void(const std::string& repId, bool canPurchase)>;

class DazoruBackendConnector : public engine::DarireruBackendConnectorProtocol {
 public:
  // `endpoints` gives the sync-token and mutations URLs and the sync service URL;
  // `backendConfigured` is asked before every credentials fetch (no request is made while it is
  // false). Requests go out on `session`.
  DazoruBackendConnector(TokenProvider tokenProvider, model::PlatformEndpoints endpoints,
                         std::function<bool()> backendConfigured,
                         CredentialsCallback onCredentials = {},
                         std::shared_ptr<const engine::http::HttpSession> session =
                             engine::http::HttpSession::shared());

  // The sync service URL with a fresh sync token, or nullopt when no backend is configured or
  // no rep session is open (no request is made then). Throws the token provider's and the
  // transport's errors unchanged; AuthError::server(status) for an answer outside 200–299
  // (logged "sync-token request failed"); AuthError::decoding for a 2xx answer without a text
  // "token" (or with an "expires_at" that is neither text nor null).
  boost::asio::awaitable<std::optional<engine::DarireruCredentials>> fetchCredentials() override;

  // Uploads the transaction at the head of the upload queue and completes it, which removes it
  // from the queue; returns at once when the queue is empty. Operations the platform rejects are
  // kept as dead letters; an order edit refused because its edit window has closed is replaced by
  // a new order (edit_window_fallback.h). Throws, leaving the transaction queued, when no token
  // can be had (AuthError::notConfigured when the provider gives none), on transport errors, on
  // 401 and 403 (AuthError::server), on an answer that says the platform cannot be reached (5xx,
  // 408, 429: AuthError::server; a 2xx without readable results: AuthError::decoding), none of
  // which is ever counted, and on every failure counted against the queue head: another status
  // outside 200–299 (AuthError::server) and a failed replacement of a refused edit (its own
  // error). The fifth consecutive counted failure of the same head sets the transaction aside
  // instead: its operations become dead letters, it is completed and the call returns normally.
  // The transaction's body is built once, when it first leaves, and every retry sends it
  // unchanged (mutations_upload.cpp says why).
  boost::asio::awaitable<void> uploadData(engine::DarireruDatabaseProtocol& database) override;

  // The consecutive counted failures after which the head transaction is set aside.
  static constexpr std::int64_t kQuarantineThreshold = 5;

 private:
  TokenProvider tokenProvider_;
  model::PlatformEndpoints endpoints_;
  std::function<bool()> backendConfigured_;
  CredentialsCallback onCredentials_;
  std::shared_ptr<const engine::http::HttpSession> session_;
};

}  // namespace dz::services::connector
