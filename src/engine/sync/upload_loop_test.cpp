#include "engine/sync/upload_loop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/task_handle.h"
#include "engine/db/crud_completion.h"
#include "engine/db/testing/crud_test_support.h"
#include "engine/sync/testing/upload_test_support.h"

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using Clock = std::chrono::steady_clock;

const std::string kStuckHeadWarning =
    "Potentially previously uploaded CRUD entries are still present in the upload queue.\n"
    "Make sure to handle uploads and complete CRUD transactions or batches by calling and "
    "awaiting their [.complete()] method.\n"
    "The next upload iteration will be delayed.";

ConnectOptions throttled(std::chrono::duration<double> crudThrottle,
                         std::chrono::duration<double> retryDelay = 3600s) {
  return ConnectOptions(crudThrottle, retryDelay);
}

// The upload loop of a client, run on its own as a task of the test's main executor, with the
// time of every completion signal it sends.
class UploadLoop : public testing_support::UploadTest {
 protected:
  void startLoop(std::shared_ptr<StreamingSyncClient> client) {
    auto signals =
        std::make_shared<AsyncStream<bool>>(client->signals().signalCrudUploadComplete.subscribe());
    listener_ = spawnTask(main.executor(), [this, signals]() -> awaitable<void> {
      while (co_await signals->next()) completions.push_back(Clock::now());
    });
    launchedAt = Clock::now();
    loop = spawnTask(main.executor(),
                     [client]() { return crudUploadLoop(client, client->signals()); });
  }

  // Cancels the loop and waits for its end, which may be the cancellation error (when it was
  // waiting out the throttle).
  void stopLoop() {
    loop->cancel();
    try {
      run(loop->join());
    } catch (const CancellationError&) {
    }
    loop.reset();
  }

  void TearDown() override {
    if (loop) stopLoop();
    for (auto* task : {&listener_, &publications_, &errors_}) {
      if (!*task) continue;
      (*task)->cancel();
      run((*task)->join());
    }
  }

  // Counts the status publications from now on.
  std::shared_ptr<int> countPublications(const std::shared_ptr<DarireruDatabaseImpl>& db) {
    auto count = std::make_shared<int>(-1);  // the subscription's first element is no publication
    auto updates = std::make_shared<AsyncStream<std::shared_ptr<const SyncStatusData>>>(
        db->syncStatus()->updates());
    publications_ = spawnTask(main.executor(), [count, updates]() -> awaitable<void> {
      while (co_await updates->next()) ++*count;
    });
    return count;
  }

  // The upload error's text at every publication that changed it from now on ("" for none), as
  // a reader on the main executor sees it.
  std::shared_ptr<std::vector<std::string>> recordUploadErrors(
      const std::shared_ptr<DarireruDatabaseImpl>& db) {
    auto texts = std::make_shared<std::vector<std::string>>();
    auto updates = std::make_shared<AsyncStream<std::shared_ptr<const SyncStatusData>>>(
        db->syncStatus()->updates());
    errors_ = spawnTask(main.executor(), [texts, updates]() -> awaitable<void> {
      std::string last;
      for (;;) {
        // Awaited into a variable: GCC 12 miscompiles a co_await used as a loop condition.
        auto element = co_await updates->next();
        if (!element) break;
        const auto error = (*element)->uploadError();
        std::string text = error ? errorDescription(error) : "";
        if (text != last) texts->push_back(text);
        last = std::move(text);
      }
    });
    return texts;
  }

  std::vector<std::int64_t> queued(const std::shared_ptr<DarireruDatabaseImpl>& db) {
    return run(testing_support::queuedIds(db));
  }

  Clock::time_point launchedAt;
  std::vector<Clock::time_point> completions;
  std::optional<TaskHandle<void>> loop;

 private:
  std::optional<TaskHandle<void>> listener_;
  std::optional<TaskHandle<void>> publications_;
  std::optional<TaskHandle<void>> errors_;
};

TEST_F(UploadLoop, AnEmptyQueueRunsOneCycleWithoutUploading) {
  auto db = openSynced("empty.db");
  run(db->getCoreVersion());
  auto publications = countPublications(db);
  startLoop(makeClient(db, throttled(0.01s)));
  waitUntil([&] { return completions.size() >= 1; }, "the first cycle");
  runFor(50ms);

  EXPECT_EQ(completions.size(), 1u) << "nothing changed, so no further cycle";
  EXPECT_TRUE(connector->recordedCalls().empty());
  EXPECT_EQ(*publications, 0) << "the upload flag was never set";
  EXPECT_FALSE(db->syncStatus()->uploading());
  EXPECT_EQ(checkpointRequests(), 0u) << "nothing was completed, so no checkpoint is due";
  EXPECT_EQ(clientLog("crud upload: notify completion").size(), 1u);
}

// Three local transactions go up in one cycle, one uploadData call each with the upload flag
// set, followed by the write checkpoint. The cycle's own deletes trigger exactly one more
// cycle, which waits for the throttle counted from the start of the first.
TEST_F(UploadLoop, ThreeTransactionsGoUpInOneCycleThenOneMoreAfterTheThrottle) {
  auto db = openSynced("three.db");
  for (const char* id : {"c1", "c2", "c3"}) writeCategory(db, id);
  const auto heads = queued(db);
  ASSERT_EQ(heads.size(), 3u);
  const auto serverRows = server.data().rowCount("commerce_categories");

  startLoop(makeClient(db, throttled(0.3s)));
  waitUntil([&] { return completions.size() >= 2; }, "the second cycle");

  const auto calls = connector->recordedCalls();
  ASSERT_EQ(calls.size(), 3u);
  for (std::size_t i = 0; i < calls.size(); ++i) {
    EXPECT_EQ(calls[i].head, heads[i]);
    EXPECT_TRUE(calls[i].uploading) << "call " << i;
  }
  EXPECT_FALSE(db->syncStatus()->uploading());
  EXPECT_FALSE(db->syncStatus()->uploadError());
  EXPECT_TRUE(queued(db).empty());
  EXPECT_EQ(server.data().rowCount("commerce_categories"), serverRows + 3);
  EXPECT_EQ(checkpointRequests(), 1u) << "asked once, when the first cycle emptied the queue";
  EXPECT_NE(target(db), kNoWriteCheckpointTarget);
  EXPECT_GE(completions[1] - launchedAt, 300ms);

  runFor(350ms);
  EXPECT_EQ(completions.size(), 2u) << "the second cycle changed nothing, so none follows";
}

// Ten writes made while a cycle runs are uploaded by that cycle (the head keeps moving) and,
// together with the cycle's own deletes, wake the loop exactly once more.
TEST_F(UploadLoop, ABurstOfWritesDuringACycleLeadsToExactlyOneMoreCycle) {
  auto db = openSynced("burst.db");
  writeCategory(db, "first");
  connector->beforeUpload = [](std::shared_ptr<DarireruDatabaseImpl> db) -> awaitable<void> {
    for (int i = 0; i < 10; ++i) co_await insertCategory(db, "burst-" + std::to_string(i));
  };
  startLoop(makeClient(db, throttled(0.05s)));
  waitUntil([&] { return completions.size() >= 2; }, "the second cycle");
  runFor(250ms);

  EXPECT_EQ(completions.size(), 2u);
  EXPECT_EQ(connector->recordedCalls().size(), 11u);
  EXPECT_TRUE(queued(db).empty());
}

// A connector that returns without completing the head: the second pass warns, publishes and
// logs the delay error, and the same head is offered again after the retry delay. The cycle
// never ends on its own.
TEST_F(UploadLoop, AHeadThatDoesNotMoveIsReportedAndOfferedAgainAfterTheDelay) {
  auto db = openSynced("stuck.db");
  writeCategory(db, "stuck");
  connector->completes = false;
  startLoop(makeClient(db, throttled(0.01s, 0.15s)));
  waitUntil([&] { return connector->recordedCalls().size() >= 2; }, "the second offer");

  const auto calls = connector->recordedCalls();
  EXPECT_EQ(calls[1].head, calls[0].head);
  EXPECT_GE(calls[1].at - calls[0].at, 150ms);
  auto warnings = clientLog("Potentially previously uploaded");
  ASSERT_FALSE(warnings.empty());
  EXPECT_EQ(warnings[0], kStuckHeadWarning);
  auto errors = clientLog("Error uploading crud: ");
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "Error uploading crud: Delaying due to previously encountered CRUD item.");
  EXPECT_EQ(errorDescription(db->syncStatus()->uploadError()),
            "Delaying due to previously encountered CRUD item.");
  EXPECT_TRUE(completions.empty());
}

// A connector that throws once: the flag is cleared, the error published and logged, and the
// same head goes up after the retry delay. That success clears the upload error; a download
// error recorded meanwhile stays, for only a completed sync clears it.
TEST_F(UploadLoop, AFailedUploadIsRetriedAndTheSuccessClearsItsError) {
  auto db = openSynced("failed.db");
  writeCategory(db, "refused");
  connector->failures = 1;
  connector->beforeUpload = [](std::shared_ptr<DarireruDatabaseImpl> db) -> awaitable<void> {
    db->syncStatus()->downloadFailed(std::make_exception_ptr(std::runtime_error("stream lost")));
    co_return;
  };
  auto errors = recordUploadErrors(db);
  startLoop(makeClient(db, throttled(0.01s, 0.1s)));
  waitUntil([&] { return completions.size() >= 1; }, "the end of the cycle");

  const auto calls = connector->recordedCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1].head, calls[0].head);
  EXPECT_GE(calls[1].at - calls[0].at, 100ms);
  EXPECT_EQ(clientLog("Error uploading crud: "),
            std::vector<std::string>{"Error uploading crud: upload refused"});
  EXPECT_TRUE(queued(db).empty());
  EXPECT_FALSE(db->syncStatus()->uploading());
  EXPECT_EQ(db->syncStatus()->uploadError(), nullptr);
  EXPECT_EQ(errorDescription(db->syncStatus()->downloadError()), "stream lost");
  waitUntil([&] { return errors->size() >= 2; }, "the error published, then cleared");
  EXPECT_EQ(*errors, (std::vector<std::string>{"upload refused", ""}));
}

// The second pass of a cycle clears an earlier error only when the first took its head off the
// queue, and an empty queue clears it only once its write checkpoint is stored: a refused
// checkpoint is published like any failure and cleared by the one stored after the pause.
TEST_F(UploadLoop, ARefusedWriteCheckpointIsClearedByTheNextOneStored) {
  auto db = openSynced("checkpoint.db");
  writeCategory(db, "c1");
  server.faults().set("write_checkpoint", devserver::Fault::serverError, 1);
  auto errors = recordUploadErrors(db);
  startLoop(makeClient(db, throttled(0.01s, 0.1s)));
  waitUntil([&] { return completions.size() >= 1; }, "the end of the cycle");

  EXPECT_EQ(checkpointRequests(), 2u) << "refused once, then stored";
  EXPECT_NE(target(db), kNoWriteCheckpointTarget);
  const auto logged = clientLog("Error uploading crud: ");
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_EQ(db->syncStatus()->uploadError(), nullptr);
  waitUntil([&] { return errors->size() >= 2; }, "the error published, then cleared");
  ASSERT_EQ(errors->size(), 2u);
  EXPECT_EQ("Error uploading crud: " + (*errors)[0], logged[0]);
  EXPECT_EQ((*errors)[1], "");
}

// A request of the download loop wakes a waiting loop at once; cancelling the loop while it
// waits for a trigger ends it without another cycle, and while it waits out the throttle
// ends it with the cancellation error.
TEST_F(UploadLoop, ASignalWakesTheLoopAndCancellationEndsIt) {
  auto db = openSynced("signal.db");
  auto client = makeClient(db, throttled(0.02s));
  startLoop(client);
  waitUntil([&] { return completions.size() >= 1; }, "the first cycle");
  runFor(50ms);
  client->signals().signalCrudUpload.send(true);
  waitUntil([&] { return completions.size() >= 2; }, "the cycle the signal asked for");
  runFor(50ms);

  loop->cancel();
  EXPECT_NO_THROW(run(loop->join())) << "it was waiting for a trigger";
  loop.reset();
  EXPECT_EQ(completions.size(), 2u);
  EXPECT_TRUE(clientLog("Error uploading crud").empty());

  completions.clear();
  startLoop(makeClient(db, throttled(3600s)));
  waitUntil([&] { return completions.size() >= 1; }, "the first cycle of the second loop");
  loop->cancel();
  EXPECT_THROW(run(loop->join()), CancellationError) << "it was waiting out the throttle";
  loop.reset();
}

// Cancelling the loop while uploadData runs ends the cycle quietly: the cancellation is not an
// upload error and is not logged.
TEST_F(UploadLoop, ACancelledUploadIsNoError) {
  auto db = openSynced("cancelled.db");
  writeCategory(db, "slow");
  connector->beforeUpload = [](std::shared_ptr<DarireruDatabaseImpl>) -> awaitable<void> {
    co_await sleep(1h);
  };
  startLoop(makeClient(db, throttled(0.01s)));
  waitUntil([&] { return connector->recordedCalls().size() >= 1; }, "the upload");
  stopLoop();

  EXPECT_FALSE(db->syncStatus()->uploadError());
  EXPECT_FALSE(db->syncStatus()->uploading());
  EXPECT_TRUE(clientLog("Error uploading crud").empty());
  waitUntil([&] { return completions.size() >= 1; }, "the report of the ended cycle");
}

}  // namespace
}  // namespace dz::engine
