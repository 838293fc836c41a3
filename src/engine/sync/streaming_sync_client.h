#pragma once
// StreamingSyncClient: keeps one connected database in step with the sync service. It does not
// interpret the sync protocol: every event (the start of an iteration, each line of the stream,
// the stream's opening and end, refreshed credentials, changed subscriptions, a stop) goes to
// the sync core's control function, and the client carries out the instructions it answers.
//
// The work is split into iterations: start, open the stream when the core asks, feed every line,
// end when the core closes the stream (or the stream ends, or the task is cancelled). The
// download loop repeats iterations until its task is cancelled, pausing `retryDelay` after an
// iteration that failed or did not ask to hide the disconnect.
//
// One client per connect; it is used by its run task and that task's children only. The
// credentials cache is shared with those children through CachingCredentialsConnector.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/async/broadcast_stream.h"
#include "engine/async/mutex.h"
#include "engine/db/backend_connector.h"
#include "engine/db/connect_options.h"
#include "engine/sync/darireru_control_arguments.h"
#include "engine/sync/http_client.h"
#include "engine/sync/instruction.h"

namespace dz::engine {

class DarireruDatabaseImpl;

// The tag of the sync client's log lines; its upload loop logs under it too.
inline constexpr const char* kSyncClientLogTag = "StreamingSyncClient";

// The application's connector with a cache of its credentials. Each connect makes a new one,
// so cached credentials never survive a reconnect. Thread-safe.
class CachingCredentialsConnector {
 public:
  explicit CachingCredentialsConnector(std::shared_ptr<DarireruBackendConnectorProtocol> inner)
      : inner(std::move(inner)) {}

  // The cached credentials, fetched from the connector when the cache is empty. The fetched
  // result is cached whatever it is (nothing included). Throws the connector's error.
  boost::asio::awaitable<std::optional<DarireruCredentials>> credentials();
  // Fetches from the connector without consulting the cache and caches the result.
  boost::asio::awaitable<void> prefetch();
  void invalidate();

  const std::shared_ptr<DarireruBackendConnectorProtocol> inner;

 private:
  Mutex<std::optional<DarireruCredentials>> cachedCredentials_;
};

// The signals the download loop and the upload loop exchange during one run.
struct SyncSignals {
  // Asks the upload loop for an upload cycle.
  BroadcastStream<bool> signalCrudUpload;
  // Sent by the upload loop after every cycle; the open iteration tells the core.
  BroadcastStream<bool> signalCrudUploadComplete;
};

// The engine's user-agent text: "darireru/1.14.4 iOS/" followed by the system's version.
std::string userAgent();

class StreamingSyncClient : public std::enable_shared_from_this<StreamingSyncClient> {
 public:
  // Hands one event to the sync core and returns its instructions in order.
  using ControlFunction =
      std::function<boost::asio::awaitable<std::vector<Instruction>>(DarireruControlArguments)>;

  // `control` defaults to the core of `db`, called on its write connection.
  StreamingSyncClient(std::shared_ptr<DarireruDatabaseImpl> db, ConnectOptions options,
                      std::shared_ptr<CachingCredentialsConnector> connector,
                      std::shared_ptr<HttpClient> httpClient, ControlFunction control = nullptr);
  StreamingSyncClient(const StreamingSyncClient&) = delete;
  StreamingSyncClient& operator=(const StreamingSyncClient&) = delete;

  // Runs the download loop and, beside it, the upload loop (upload_loop.h) until the calling
  // task is cancelled. Errors of single iterations or upload attempts never end it: they are
  // logged, recorded in the sync status and retried after `retryDelay`. Throws only what the
  // upload loop ends with: CancellationError when it was cancelled during its throttle.
  boost::asio::awaitable<void> run();

  // The signals of the current run; the upload loop listens on signalCrudUpload and answers on
  // signalCrudUploadComplete.
  SyncSignals& signals() { return signals_; }

  const std::shared_ptr<DarireruDatabaseImpl> db;
  const ConnectOptions options;
  const std::shared_ptr<CachingCredentialsConnector> connector;
  const std::shared_ptr<HttpClient> httpClient;

 private:
  class Iteration;

  boost::asio::awaitable<void> streamingSync();
  // Opens the sync stream with the cached (or freshly fetched) credentials.
  boost::asio::awaitable<std::unique_ptr<SyncLineResponse>> openStream(
      const JsonValue::Object& request);

  ControlFunction control_;
  SyncSignals signals_;
};

}  // namespace dz::engine
