#pragma once
// Connecting a database to the sync service: at most one sync client runs per database file
// (its SyncCoordinator keeps the run task). connect replaces the running client, if any, with a
// new one; the database's disconnect() stops it.
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "engine/db/backend_connector.h"
#include "engine/db/connect_options.h"
#include "engine/sync/http_client.h"

namespace dz::engine {

class DarireruDatabaseImpl;

// Waits for the database's initialisation (whose failure it throws; nothing else then happens),
// stops the sync client running on the file and waits for it to end, then starts a new client
// with `options` (all defaults when absent) and a fresh credentials cache around `connector`.
// Returns once the new run task has started, without waiting for any sync. Requests go through
// `httpClient` (the platform client when null), wrapped in a logging client when the options
// carry a request logger. Credentials, network and core errors happen later, in the run task,
// and are reported through the sync status and the log.
boost::asio::awaitable<void> connect(std::shared_ptr<DarireruDatabaseImpl> db,
                                     std::shared_ptr<DarireruBackendConnectorProtocol> connector,
                                     std::optional<ConnectOptions> options = std::nullopt,
                                     std::shared_ptr<HttpClient> httpClient = nullptr);

// The shorthand: ConnectOptions from the three values and the defaults.
boost::asio::awaitable<void> connect(std::shared_ptr<DarireruDatabaseImpl> db,
                                     std::shared_ptr<DarireruBackendConnectorProtocol> connector,
                                     ConnectOptions::Seconds crudThrottle,
                                     ConnectOptions::Seconds retryDelay,
                                     ConnectOptions::Params params = {},
                                     std::shared_ptr<HttpClient> httpClient = nullptr);

}  // namespace dz::engine
