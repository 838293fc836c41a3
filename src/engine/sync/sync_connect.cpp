/*
 * Replaces a database's running sync client with a new one. The long overload waits for the
 * database, stops the old run, builds the client from options, credentials cache and HTTP client,
 * then spawns its run and hands the task to the coordinator. The coordinator is the shared state
 * through which overlapping calls find each other's tasks. The short overload packs its values
 * into options and forwards.
 */
#include "engine/sync/sync_connect.h"

#include <boost/asio/this_coro.hpp>

#include "engine/async/task_handle.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/sync/http_logging_client.h"
#include "engine/sync/http_platform_client.h"
#include "engine/sync/streaming_sync_client.h"

namespace dz::engine {

boost::asio::awaitable<void> connect(std::shared_ptr<DarireruDatabaseImpl> db,
                                     std::shared_ptr<DarireruBackendConnectorProtocol> connector,
                                     std::optional<ConnectOptions> options,
                                     std::shared_ptr<HttpClient> httpClient) {
  // The core version is read by the initialisation, so this waits for it (and throws its error).
  co_await db->getCoreVersion();
  if (!options) options.emplace();

  auto& coordinator = db->syncCoordinator();
  // This can suspend, so another connect may get in between; replaceActiveSync below settles that.
  co_await coordinator.disconnect();

  if (!httpClient) httpClient = std::make_shared<PlatformHttpClient>();
  if (options->clientConfiguration && options->clientConfiguration->requestLogger) {
    httpClient = std::make_shared<LoggingClient>(std::move(httpClient),
                                                 *options->clientConfiguration->requestLogger);
  }
  // The options are moved here, after the request logger has been read from them.
  auto client = std::make_shared<StreamingSyncClient>(
      db, std::move(*options), std::make_shared<CachingCredentialsConnector>(std::move(connector)),
      std::move(httpClient));
  auto executor = co_await boost::asio::this_coro::executor;
  // The lambda holds its own share of the client, since the local pointer ends with this
  // coroutine.
  auto task = spawnTask(executor, [client]() { return client->run(); });
  // A connect that overlapped this one may have recorded its own task meanwhile: only the task
  // recorded last may keep running.
  if (auto overlapped = coordinator.replaceActiveSync(task)) {
    // Cancelled and then joined, so the displaced run has ended when connect returns. The error it
    // ends with does not fail this call.
    overlapped->cancel();
    try {
      co_await overlapped->join();
    } catch (...) {
    }
  }
}

boost::asio::awaitable<void> connect(std::shared_ptr<DarireruDatabaseImpl> db,
                                     std::shared_ptr<DarireruBackendConnectorProtocol> connector,
                                     ConnectOptions::Seconds crudThrottle,
                                     ConnectOptions::Seconds retryDelay,
                                     ConnectOptions::Params params,
                                     std::shared_ptr<HttpClient> httpClient) {
  co_await connect(std::move(db), std::move(connector),
                   ConnectOptions(crudThrottle, retryDelay, std::move(params)),
                   std::move(httpClient));
}

}  // namespace dz::engine
