#include "engine/sync/upload_loop.h"

#include <boost/asio/this_coro.hpp>
#include <chrono>
#include <cstdint>
#include <exception>
#include <optional>
#include <vector>

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/forward_events.h"
#include "engine/async/merge_item_sequence.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/darireru_error.h"
#include "engine/sync/streaming_sync_client.h"
#include "engine/sync/write_checkpoint.h"

namespace dz::engine {
namespace {

using boost::asio::awaitable;
using Clock = std::chrono::steady_clock;

constexpr const char* kStuckHeadWarning =
    "Potentially previously uploaded CRUD entries are still present in the upload queue.\n"
    "Make sure to handle uploads and complete CRUD transactions or batches by calling and "
    "awaiting their [.complete()] method.\n"
    "The next upload iteration will be delayed.";

Clock::duration toClock(std::chrono::duration<double> seconds) {
  return std::chrono::duration_cast<Clock::duration>(seconds);
}

// Cancels the tasks that feed the trigger when the loop ends, however it ends.
class FeedersGuard {
 public:
  FeedersGuard() = default;
  FeedersGuard(const FeedersGuard&) = delete;
  FeedersGuard& operator=(const FeedersGuard&) = delete;
  ~FeedersGuard() {
    for (const auto& task : tasks) task.cancel();
  }
  std::vector<TaskHandle<void>> tasks;
};

}  // namespace

awaitable<void> crudUploadLoop(std::shared_ptr<StreamingSyncClient> client, SyncSignals& signals) {
  const auto executor = co_await boost::asio::this_coro::executor;
  const auto throttle = toClock(client->options.crudThrottle);

  // The trigger: writes that touched the upload queue, merged with the download loop's
  // requests. Both are subscribed before the first cycle, so nothing after it is missed.
  auto made = AsyncStream<bool>::make();
  const auto sink = made.second;
  FeedersGuard feeders;
  feeders.tasks.push_back(spawnTask(
      executor, forwardEvents(client->db->tableUpdates(), [sink](const TableNames& tables) {
        if (tables.contains("ks_crud")) sink.yield(true);
      })));
  feeders.tasks.push_back(spawnTask(executor, forwardEvents(signals.signalCrudUpload.subscribe(),
                                                            [sink](bool) { sink.yield(true); })));
  auto trigger = MergeItemSequence<AsyncStream<bool>>(std::move(made.first)).makeIterator(executor);

  for (;;) {
    const auto cycleStart = Clock::now();
    co_await uploadCrudStep(*client);
    client->db->logger()->debug("crud upload: notify completion", kSyncClientLogTag);
    signals.signalCrudUploadComplete.send(true);
    // The throttle counts from the start of the cycle; a cancelled wait throws.
    co_await sleep(std::max(Clock::duration::zero(), cycleStart + throttle - Clock::now()));
    if (!co_await trigger.next()) co_return;
  }
}

awaitable<void> uploadCrudStep(StreamingSyncClient& client) {
  auto& db = *client.db;
  const auto& status = db.syncStatus();
  const auto logger = db.logger();
  // The head seen before the last uploadData that returned normally, in this pass.
  std::optional<std::int64_t> previousHead;
  for (;;) {
    std::exception_ptr failure;
    try {
      const auto head =
          co_await db.getOptional("SELECT id FROM ks_crud ORDER BY id LIMIT 1",
                                  [](const SqlCursor& cursor) { return cursor.getInt64(0); });
      if (!head) {
        co_await applyWriteCheckpoint(client);
        // Everything queued has gone up and the checkpoint is stored: an earlier failure of
        // this side is over.
        status->uploadSucceeded();
        co_return;
      }
      if (previousHead == head) {
        logger->warning(kStuckHeadWarning, kSyncClientLogTag);
        throw DarireruError::operationFailed("Delaying due to previously encountered CRUD item.");
      }
      // The last uploadData took its transaction off the queue: uploads go through again.
      if (previousHead) status->uploadSucceeded();
      status->uploadStarted();
      co_await client.connector->inner->uploadData(db);
      status->uploadPassEnded();
      previousHead = head;
      continue;
    } catch (...) {
      failure = std::current_exception();
    }

    if (isCancellation(failure)) {
      status->uploadPassEnded();
      co_return;
    }
    status->uploadFailed(failure);
    logger->error("Error uploading crud: " + errorDescription(failure), kSyncClientLogTag);
    try {
      co_await sleep(toClock(client.options.retryDelay));
    } catch (const CancellationError&) {
      status->uploadPassEnded();
      co_return;
    }
    status->uploadPassEnded();
    previousHead.reset();
  }
}

}  // namespace dz::engine
