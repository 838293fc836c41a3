#include "engine/sync/streaming_sync_client.h"

#include <sys/utsname.h>

#include <utility>
#include <vector>

#include <boost/asio/this_coro.hpp>
#include <nlohmann/json.hpp>

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/forward_events.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/darireru_error.h"
#include "engine/sync/core_control.h"
#include "engine/sync/sync_stream_request.h"
#include "engine/sync/upload_loop.h"

namespace dz::engine {

namespace {

using Args = DarireruControlArguments;
using boost::asio::awaitable;


[[noreturn]] void fail(std::string message) {
  throw DarireruError::operationFailed(std::move(message));
}

// Cancels every task of `tasks` (unless they are to finish their work) and waits for all of
// them; what they end with is theirs to report, so it is not passed on.
awaitable<void> endTasks(std::vector<TaskHandle<void>>& tasks, bool cancel) {
  for (auto& task : tasks) {
    if (cancel) task.cancel();
  }
  for (auto& task : tasks) {
    try {
      co_await task.join();
    } catch (...) {
    }
  }
  tasks.clear();
}

// Feeds the stream's events into `sink`: the opening, each line, the end. The sequence
// finishes after the end, or with the reading error.
awaitable<void> pumpLines(std::unique_ptr<SyncLineResponse> response,
                          AsyncStream<Args>::Continuation sink) {
  try {
    auto lines = response->makeIterator();
    sink.yield(Args::connectionEstablished());
    // A cancel that arrives before a read has started is seen here, not lost by the read.
    for (;;) {
      co_await throwIfCancelled();
      // A line already received is taken without a read.
      auto line = lines->nextReceived();
      if (!line) line = co_await lines->next();
      if (!line) break;
      sink.yield(Args::textLine(std::move(line->contents)));
    }
    sink.yield(Args::responseStreamEnd());
    sink.finish();
  } catch (...) {
    sink.finish(std::current_exception());
  }
}

void logLine(LoggerProtocol& logger, CoreLogSeverity severity, const std::string& line) {
  switch (severity) {
    case CoreLogSeverity::debug:
      return logger.debug(line, kSyncClientLogTag);
    case CoreLogSeverity::info:
      return logger.info(line, kSyncClientLogTag);
    case CoreLogSeverity::warning:
      return logger.warning(line, kSyncClientLogTag);
  }
}

awaitable<void> noop() { co_return; }

// The 401 handler of the stream request: drops the cached credentials, so that the next
// iteration fetches new ones. Made outside the coroutine that uses it, so that the closure is
// an ordinary object.
std::function<awaitable<void>()> invalidatingOnUnauthorized(
    std::shared_ptr<CachingCredentialsConnector> connector) {
  return [connector = std::move(connector)] {
    connector->invalidate();
    return noop();
  };
}

// The value of `step`, or nothing when the task's own cancellation (a disconnect) interrupted
// it. A disconnect is not a failure of the iteration: it ends it in order. Any other error, and
// a cancellation error while the task itself is not cancelled, is thrown.
template <typename T>
awaitable<std::optional<T>> unlessCancelled(awaitable<T> step) {
  std::exception_ptr failure;
  try {
    co_return co_await std::move(step);
  } catch (...) {
    failure = std::current_exception();
  }
  const bool cancelled = co_await isCurrentTaskCancelled();
  if (cancelled && isCancellation(failure)) co_return std::nullopt;
  std::rethrow_exception(failure);
}

bool isStreamLine(const Args& event) {
  return std::holds_alternative<Args::TextLine>(event.value) ||
         std::holds_alternative<Args::BinaryLine>(event.value);
}

}  // namespace

awaitable<std::optional<DarireruCredentials>> CachingCredentialsConnector::credentials() {
  auto cached = cachedCredentials_.withLock([](auto& c) { return c; });
  if (cached) co_return cached;
  auto fetched = co_await inner->fetchCredentials();
  cachedCredentials_.withLock([&](auto& c) { c = fetched; });
  co_return fetched;
}

awaitable<void> CachingCredentialsConnector::prefetch() {
  auto fetched = co_await inner->fetchCredentials();
  cachedCredentials_.withLock([&](auto& c) { c = std::move(fetched); });
}

void CachingCredentialsConnector::invalidate() {
  cachedCredentials_.withLock([](auto& c) { c.reset(); });
}

std::string userAgent() {
  utsname system{};
  const std::string version = uname(&system) == 0 ? system.release : "";
  return "darireru/1.14.4 iOS/" + version;
}

// One sync iteration: its local events, the forwarding tasks that feed them, and the task group
// of credentials prefetches.
class StreamingSyncClient::Iteration : public std::enable_shared_from_this<Iteration> {
 public:
  explicit Iteration(std::shared_ptr<StreamingSyncClient> client) : client_(std::move(client)) {}

  // The iteration's result: whether the next one may start at once.
  awaitable<bool> run() {
    executor_ = co_await boost::asio::this_coro::executor;
    auto& tracker = client_->db->syncCoordinator().streams();
    forwarders_.push_back(spawnTask(
        executor_, forwardEvents(tracker.streamsChanged.subscribe(),
                                 [events = localEvents_](std::vector<StreamKey> keys) {
                                   events->send(Args::updateSubscriptions(std::move(keys)));
                                 })));
    forwarders_.push_back(spawnTask(
        executor_, forwardEvents(client_->signals_.signalCrudUploadComplete.subscribe(),
                                 [events = localEvents_](bool) {
                                   events->send(Args::completedUpload());
                                 })));
    std::exception_ptr failure;
    bool result = false;
    try {
      result = co_await iterate();
    } catch (...) {
      failure = std::current_exception();
    }
    co_await endTasks(forwarders_, true);
    // Prefetches finish their work unless the iteration failed or its task was cancelled: they
    // are the iteration's children, and a disconnect must not wait for a token request on a
    // dead network.
    const bool cancelled = co_await isCurrentTaskCancelled();
    co_await endTasks(prefetches_, failure != nullptr || cancelled);
    if (failure) std::rethrow_exception(failure);
    co_return result;
  }

 private:
  awaitable<bool> iterate() {
    const auto& db = client_->db;
    StartSyncIteration start;
    start.parameters = client_->options.params;
    start.schema = db->schema();
    start.includeDefaults = client_->options.includeDefaultStreams;
    start.activeStreams = db->syncCoordinator().streams().groups.withLock([](const auto& groups) {
      std::vector<StreamKey> keys;
      for (const auto& [key, count] : groups) keys.push_back(key);
      return keys;
    });
    start.appMetadata = client_->options.appMetadata;

    std::optional<AsyncStream<Args>> events;
    const auto startAnswer =
        co_await unlessCancelled(client_->control_(Args::start(std::move(start))));
    // Disconnected before the core took the start: no iteration began, so there is nothing to stop.
    if (!startAnswer) co_return false;
    for (const auto& instruction : *startAnswer) {
      if (auto* establish = std::get_if<Instruction::EstablishSyncStream>(&instruction.value)) {
        // The core took the start and counts the stream as connecting: whatever ends the
        // attempt (a disconnect or a stream that cannot open), the core hears that it is over.
        std::exception_ptr openFailure;
        try {
          events = co_await unlessCancelled(openEvents(establish->request));
        } catch (...) {
          openFailure = std::current_exception();
        }
        if (openFailure) {
          co_await stopInOwnTask();
          std::rethrow_exception(openFailure);
        }
        if (!events) co_return co_await stopInOwnTask();
      } else {
        co_await handleInstruction(instruction, true);
      }
    }
    if (!events) co_return false;

    bool uploadSignalled = false;
    while (auto event = co_await events->next()) {
      // A call that a disconnect interrupts never reached the core: the events end here.
      const auto answer = co_await unlessCancelled(client_->control_(*event));
      if (!answer) break;
      for (const auto& instruction : *answer) {
        if (auto* close = std::get_if<Instruction::CloseSyncStream>(&instruction.value)) {
          co_return close->hideDisconnect;
        }
        co_await handleInstruction(instruction, true);
      }
      if (isStreamLine(*event) && !uploadSignalled) {
        client_->signals_.signalCrudUpload.send(true);
        uploadSignalled = true;
      }
    }
    // Cancelled, or the stream ended without the core closing it: tell the core the iteration
    // is over.
    co_return co_await stopInOwnTask();
  }

  // The stop step, in a task of its own, which the iteration's cancellation does not reach.
  awaitable<bool> stopInOwnTask() {
    auto self = shared_from_this();
    auto stop = spawnTask(executor_, [self]() -> awaitable<bool> { return self->stopStep(); });
    co_return co_await stop.join();
  }

  // The stream's events merged with the local events from now on, each source in its order.
  awaitable<AsyncStream<Args>> openEvents(const JsonValue::Object& request) {
    auto response = co_await client_->openStream(request);
    auto [merged, sink] = AsyncStream<Args>::make();
    forwarders_.push_back(spawnTask(
        executor_, forwardEvents(localEvents_->subscribe(),
                                 [sink](Args event) { sink.yield(std::move(event)); })));
    forwarders_.push_back(spawnTask(executor_, pumpLines(std::move(response), sink)));
    co_return std::move(merged);
  }

  awaitable<bool> stopStep() {
    const auto answer = co_await client_->control_(Args::stop());
    for (const auto& instruction : answer) {
      if (auto* close = std::get_if<Instruction::CloseSyncStream>(&instruction.value)) {
        co_return close->hideDisconnect;
      }
      co_await handleInstruction(instruction, false);
    }
    co_return false;
  }

  awaitable<void> handleInstruction(const Instruction& instruction, bool withTaskGroup) {
    const auto& db = client_->db;
    co_await std::visit(
        [&](const auto& value) -> awaitable<void> {
          using Kind = std::decay_t<decltype(value)>;
          if constexpr (std::is_same_v<Kind, Instruction::LogLine>) {
            logLine(*db->logger(), value.severity, value.line);
          } else if constexpr (std::is_same_v<Kind, Instruction::UpdateSyncStatus>) {
            db->syncStatus()->updateCoreStatus(value.status);
          } else if constexpr (std::is_same_v<Kind, Instruction::EstablishSyncStream>) {
            fail("There can only be one establishSyncStream instruction per sync iteration");
          } else if constexpr (std::is_same_v<Kind, Instruction::FetchCredentials>) {
            if (value.didExpire) {
              client_->connector->invalidate();
            } else if (withTaskGroup) {
              prefetches_.push_back(spawnTask(executor_, prefetch(client_, localEvents_)));
            }
          } else if constexpr (std::is_same_v<Kind, Instruction::CloseSyncStream>) {
            fail("CloseSyncStream must be handled in run() loop");
          } else if constexpr (std::is_same_v<Kind, Instruction::DidCompleteSync>) {
            db->syncStatus()->syncCompleted();
          }
          co_return;
        },
        instruction.value);
  }

  // Fetches new credentials ahead of expiry; a failure is only logged.
  static awaitable<void> prefetch(std::shared_ptr<StreamingSyncClient> client,
                                  std::shared_ptr<BroadcastStream<Args>> localEvents) {
    std::exception_ptr failure;
    try {
      co_await client->connector->prefetch();
    } catch (...) {
      failure = std::current_exception();
    }
    const auto& logger = client->db->logger();
    if (failure) {
      // Cancelled with its iteration: nothing failed.
      const bool cancelled = co_await isCurrentTaskCancelled();
      if (cancelled && isCancellation(failure)) co_return;
      logger->warning("Pre-fetching credentials that are about to expire has failed: " +
                          errorDescription(failure),
                      kSyncClientLogTag);
      co_return;
    }
    logger->debug("Stopping because new credentials are available", kSyncClientLogTag);
    localEvents->send(Args::didRefreshToken());
  }

  std::shared_ptr<StreamingSyncClient> client_;
  boost::asio::any_io_executor executor_;
  std::shared_ptr<BroadcastStream<Args>> localEvents_ = std::make_shared<BroadcastStream<Args>>();
  std::vector<TaskHandle<void>> forwarders_;
  std::vector<TaskHandle<void>> prefetches_;
};

StreamingSyncClient::StreamingSyncClient(std::shared_ptr<DarireruDatabaseImpl> db,
                                         ConnectOptions options,
                                         std::shared_ptr<CachingCredentialsConnector> connector,
                                         std::shared_ptr<HttpClient> httpClient,
                                         ControlFunction control)
    : db(std::move(db)),
      options(std::move(options)),
      connector(std::move(connector)),
      httpClient(std::move(httpClient)),
      control_(std::move(control)) {
  if (!control_) {
    // The client owns the database, so it outlives every call the client makes.
    control_ = [database = this->db.get()](DarireruControlArguments arguments) {
      return ::dz::engine::control(*database, std::move(arguments));
    };
  }
}

awaitable<void> StreamingSyncClient::run() {
  const auto executor = co_await boost::asio::this_coro::executor;
  auto upload = spawnTask(executor, crudUploadLoop(shared_from_this(), signals_));
  std::exception_ptr downloadFailure;
  try {
    co_await streamingSync();
  } catch (...) {
    downloadFailure = std::current_exception();
  }
  // The download loop ends only when the run is cancelled (or fails); the upload loop, a task
  // of its own, is told the same and waited for.
  upload.cancel();
  if (downloadFailure) {
    try {
      co_await upload.join();
    } catch (...) {
    }
    std::rethrow_exception(downloadFailure);
  }
  co_await upload.join();
}

awaitable<void> StreamingSyncClient::streamingSync() {
  const auto retryDelay =
      std::chrono::duration_cast<std::chrono::steady_clock::duration>(options.retryDelay);
  for (;;) {
    if (co_await isCurrentTaskCancelled()) co_return;
    std::exception_ptr failure;
    bool hideDisconnect = false;
    try {
      auto iteration = std::make_shared<Iteration>(shared_from_this());
      hideDisconnect = co_await iteration->run();
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      // A disconnect that ends an iteration is no download error.
      const bool cancelled = co_await isCurrentTaskCancelled();
      if (cancelled && isCancellation(failure)) co_return;
      db->logger()->error("Error in streamingSync: " + errorDescription(failure), kSyncClientLogTag);
      db->syncStatus()->downloadFailed(failure);
    } else if (hideDisconnect) {
      continue;
    }
    try {
      co_await sleep(retryDelay);
    } catch (const CancellationError&) {
      co_return;
    }
  }
}

awaitable<std::unique_ptr<SyncLineResponse>> StreamingSyncClient::openStream(
    const JsonValue::Object& request) {
  auto credentials = co_await connector->credentials();
  if (!credentials) fail("fetchCredentials() returned nil");
  nlohmann::json body = nlohmann::json::object();
  for (const auto& [key, value] : request) body[key] = value;
  auto httpRequest = makeSyncStreamRequest(*credentials, userAgent(), body.dump());
  co_return co_await openSyncStream(*httpClient, std::move(httpRequest),
                                    invalidatingOnUnauthorized(connector));
}

}  // namespace dz::engine
