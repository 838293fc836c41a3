#pragma once
// The interface through which the application plugs its backend into the engine: the sync
// client asks it for credentials and hands it the database to upload queued local changes.
//
// Implementations are called from the sync client's tasks, one call at a time per sync client;
// they must not block the calling thread (await network work instead).
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "engine/db/credentials.h"

namespace dz::engine {

class DarireruDatabaseProtocol;

class DarireruBackendConnectorProtocol {
 public:
  virtual ~DarireruBackendConnectorProtocol() = default;

  // The credentials for the sync service, or nullopt when none are available now. Throws when
  // they cannot be fetched.
  virtual boost::asio::awaitable<std::optional<DarireruCredentials>> fetchCredentials() = 0;

  // Uploads queued local changes through `database`. Throws when the upload fails; the changes
  // then stay queued for the next attempt.
  virtual boost::asio::awaitable<void> uploadData(DarireruDatabaseProtocol& database) = 0;
};

// A connector that has nothing to offer: no credentials, nothing uploaded. Subclasses override
// what they need.
class DarireruBackendConnector : public DarireruBackendConnectorProtocol {
 public:
  boost::asio::awaitable<std::optional<DarireruCredentials>> fetchCredentials() override {
    co_return std::nullopt;
  }
  boost::asio::awaitable<void> uploadData(DarireruDatabaseProtocol&) override { co_return; }
};

}  // namespace dz::engine
