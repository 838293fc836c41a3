/*
 * Tests the shared status from both sides: what the getters answer after each change, and what a
 * subscriber is sent. Where delivery matters, a coroutine running follow() records elements on a
 * test executor that advances only when polled, so a test decides when the reader sees the status.
 * Elements point to the live object, so the recorded values depend on when they are read, while
 * the number of elements shows how many publications were made. Other tests use the shared_ptr use
 * count to show that ended streams hold nothing.
 */
#include "engine/status/shared_sync_status.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "engine/status/testing/status_test_support.h"

namespace dz::engine {
namespace {

using boost::asio::awaitable;
using Updates = AsyncStream<std::shared_ptr<const SyncStatusData>>;

// Builds the core's status through the JSON conversion, so the tests describe it in the core's own
// format.
CoreDownloadSyncStatus core(const std::string& json) {
  return nlohmann::json::parse(json).get<CoreDownloadSyncStatus>();
}

constexpr const char* kConnecting =
    R"({"connected": false, "connecting": true, "priority_status": [], "streams": []})";
constexpr const char* kConnected =
    R"({"connected": true, "connecting": false, "priority_status": [], "streams": []})";
// Unlike the two above, it has a priority entry with a sync time, which the tests need for
// hasSynced() to be true.
constexpr const char* kSynced = R"({"connected": true, "connecting": false,
    "priority_status": [{"priority": 2147483647, "last_synced_at": 60}], "streams": []})";

// What a reader saw with one element.
struct Seen {
  // A raw pointer, used only to compare identity. An owning pointer here would keep the status
  // referenced and upset the use count checks below.
  const SyncStatusData* object;
  bool connected;
  bool uploading;
};

// Reads `updates` until it ends, recording every element as the reader sees it on arrival.
awaitable<void> follow(Updates updates, std::vector<Seen>& seen) {
  // The stream was passed by value and lives in the coroutine, so it goes away with the task. The
  // vector is only referenced and must outlive the task, which is why tests cancel the reader and
  // poll once more before they return.
  while (auto element = co_await updates.next()) {
    seen.push_back(Seen{element->get(), (*element)->connected(), (*element)->uploading()});
  }
}

using testing_support::messageOf;

TEST(SharedSyncStatus, StartsEmpty) {
  const auto status = SharedSyncStatus::create();
  EXPECT_FALSE(status->connected());
  EXPECT_FALSE(status->connecting());
  EXPECT_FALSE(status->downloading());
  EXPECT_EQ(status->downloadProgress(), nullptr);
  EXPECT_FALSE(status->uploading());
  EXPECT_FALSE(status->hasSynced());
  EXPECT_EQ(status->anyError(), nullptr);
  EXPECT_TRUE(status->priorityStatusEntries().empty());
  EXPECT_TRUE(status->syncStreams().empty());
}

TEST(SharedSyncStatus, UpdatesGiveTheCurrentStatusAtOnceThenOnePerChange) {
  TestMainExecutor main;
  const auto status = SharedSyncStatus::create();
  std::vector<Seen> seen;
  auto reader = spawnTask(main.executor(), follow(status->updates(), seen));

  // Nothing runs until the executor is polled; this lets the reader take its first element and
  // wait for the next.
  main.poll();
  ASSERT_EQ(seen.size(), 1u) << "the first element must come without any change";
  EXPECT_EQ(seen[0].object, status.get());
  EXPECT_FALSE(seen[0].connected);

  status->updateCoreStatus(core(kConnecting));
  // Polling after each change lets the reader see that change's own values. With a single poll at
  // the end, all elements would show the last state.
  main.poll();
  status->updateCoreStatus(core(kConnected));
  main.poll();
  status->uploadStarted();
  main.poll();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[1].object, status.get());
  EXPECT_FALSE(seen[1].connected);
  EXPECT_TRUE(seen[2].connected);
  EXPECT_FALSE(seen[2].uploading);
  EXPECT_TRUE(seen[3].uploading);

  main.poll();
  EXPECT_EQ(seen.size(), 4u) << "nothing changed, nothing more delivered";
  reader.cancel();
  main.poll();
}

TEST(SharedSyncStatus, ElementsAreTheLiveObjectSoALateReaderSeesTheNewestValues) {
  TestMainExecutor main;
  const auto status = SharedSyncStatus::create();
  // The stream is opened before the changes but not read yet, so it buffers the first element and
  // one for each change, three in all.
  Updates updates = status->updates();
  status->updateCoreStatus(core(kConnecting));
  status->updateCoreStatus(core(kConnected));

  std::vector<Seen> seen;
  auto reader = spawnTask(main.executor(), follow(std::move(updates), seen));
  main.poll();
  reader.cancel();
  main.poll();
  ASSERT_EQ(seen.size(), 3u);
  for (const Seen& element : seen) {
    EXPECT_EQ(element.object, status.get());
    // This holds even for the first element, which was queued while the status was still
    // disconnected, because the getters are called on arrival.
    EXPECT_TRUE(element.connected);
  }
}

TEST(SharedSyncStatus, EndingAPassWhileNotUploadingPublishesNothing) {
  TestMainExecutor main;
  const auto status = SharedSyncStatus::create();
  std::vector<Seen> seen;
  auto reader = spawnTask(main.executor(), follow(status->updates(), seen));
  main.poll();

  status->uploadPassEnded();
  main.poll();
  EXPECT_EQ(seen.size(), 1u);

  // Setting and clearing the flag are two publications, which takes the count from 1 to 3.
  status->uploadStarted();
  status->uploadPassEnded();
  main.poll();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_FALSE(status->uploading());

  status->uploadPassEnded();
  main.poll();
  EXPECT_EQ(seen.size(), 3u);
  reader.cancel();
  main.poll();
}

TEST(SharedSyncStatus, ErrorsLastUntilTheChangesThatClearThem) {
  const auto status = SharedSyncStatus::create();
  // Comparing exception_ptr values tests for the same exception object, not for equal messages, so
  // each error is made once and reused.
  const auto uploadError = std::make_exception_ptr(std::runtime_error("upload refused"));
  const auto downloadError = std::make_exception_ptr(std::runtime_error("stream dropped"));

  status->uploadStarted();
  status->uploadFailed(uploadError);
  EXPECT_FALSE(status->uploading());
  EXPECT_EQ(status->uploadError(), uploadError);
  // A pass that merely ends (a retry under way, a cancelled pass) keeps the upload error.
  status->uploadStarted();
  status->uploadPassEnded();
  EXPECT_EQ(status->uploadError(), uploadError);
  EXPECT_EQ(status->anyError(), uploadError);

  status->downloadFailed(downloadError);
  // Both errors stand at this point, and anyError() prefers the download error.
  EXPECT_EQ(messageOf(status->anyError()), "stream dropped");
  // A new core status alone keeps the download error, and keeps the upload flag.
  status->uploadStarted();
  status->updateCoreStatus(core(kSynced));
  EXPECT_EQ(status->downloadError(), downloadError);
  EXPECT_TRUE(status->uploading());
  EXPECT_TRUE(status->connected());
  EXPECT_TRUE(status->hasSynced());

  // Uploads going through again clear the upload error and leave the download error.
  status->uploadSucceeded();
  EXPECT_EQ(status->uploadError(), nullptr);
  EXPECT_FALSE(status->uploading());
  EXPECT_EQ(status->downloadError(), downloadError);
  EXPECT_EQ(status->anyError(), downloadError);

  // Puts an upload error back beside the download error, so that the next step can show that only
  // one of them is cleared.
  status->uploadFailed(uploadError);
  status->syncCompleted();
  EXPECT_EQ(status->downloadError(), nullptr);
  EXPECT_EQ(status->uploadError(), uploadError) << "a completed sync leaves the upload error";
  EXPECT_TRUE(status->connected()) << "a completed sync changes nothing but the download error";

  // Both errors are set again before the replacement, so the checks after it show that it clears
  // the two together.
  status->downloadFailed(downloadError);
  status->replaceStatus(core(kConnecting));
  EXPECT_EQ(status->anyError(), nullptr);
  EXPECT_FALSE(status->uploading());
  EXPECT_TRUE(status->connecting());
  EXPECT_FALSE(status->hasSynced());
}

// Completed syncs and failures are counted; each standing error keeps the count it was recorded
// at, and loses it when cleared; nothing else counts, and the count survives a replacement.
TEST(SharedSyncStatus, OutcomesAreCountedAndNumberTheErrorsThatStand) {
  const auto status = SharedSyncStatus::create();
  const auto refused = [] { return std::make_exception_ptr(std::runtime_error("refused")); };
  struct Step {
    const char* what;
    std::function<void()> change;
    SyncOutcomes outcomes;
  };
  // The steps build on each other, so their order matters. The three numbers are the count,
  // downloadErrorAt and uploadErrorAt: after the first upload failure {2, 1, 2} says that two
  // outcomes were counted, the download error was the first and the upload error the second.
  const std::vector<Step> steps = {
      {"connecting", [&] { status->updateCoreStatus(core(kConnecting)); }, {0, 0, 0}},
      {"download failed", [&] { status->downloadFailed(refused()); }, {1, 1, 0}},
      {"connected", [&] { status->updateCoreStatus(core(kConnected)); }, {1, 1, 0}},
      {"upload started", [&] { status->uploadStarted(); }, {1, 1, 0}},
      {"upload failed", [&] { status->uploadFailed(refused()); }, {2, 1, 2}},
      {"pass ended", [&] { status->uploadPassEnded(); }, {2, 1, 2}},
      {"download failed again", [&] { status->downloadFailed(refused()); }, {3, 3, 2}},
      {"sync completed", [&] { status->syncCompleted(); }, {4, 0, 2}},
      {"upload through", [&] { status->uploadSucceeded(); }, {4, 0, 0}},
      {"sync completed again", [&] { status->syncCompleted(); }, {5, 0, 0}},
      {"both failed",
       [&] {
         // The upload fails first and takes the count from 5 to 6, then the download takes it to
         // 7, hence {7, 7, 6}.
         status->uploadFailed(refused());
         status->downloadFailed(refused());
       },
       {7, 7, 6}},
      {"replaced", [&] { status->replaceStatus(core(kConnecting)); }, {7, 0, 0}},
  };
  EXPECT_EQ(status->syncOutcomes(), SyncOutcomes{});
  for (const Step& step : steps) {
    step.change();
    const SyncOutcomes now = status->syncOutcomes();
    EXPECT_EQ(now.count, step.outcomes.count) << step.what;
    EXPECT_EQ(now.downloadErrorAt, step.outcomes.downloadErrorAt) << step.what;
    EXPECT_EQ(now.uploadErrorAt, step.outcomes.uploadErrorAt) << step.what;
    // A number stands exactly while its error does.
    EXPECT_EQ(now.downloadErrorAt != 0, status->downloadError() != nullptr) << step.what;
    EXPECT_EQ(now.uploadErrorAt != 0, status->uploadError() != nullptr) << step.what;
  }
}

// Uploads going through publish only what they change: the flag that was set or the error that
// was recorded; with neither, nothing.
TEST(SharedSyncStatus, AnUploadThatGoesThroughPublishesOnlyWhatItClears) {
  TestMainExecutor main;
  const auto status = SharedSyncStatus::create();
  std::vector<Seen> seen;
  auto reader = spawnTask(main.executor(), follow(status->updates(), seen));
  main.poll();

  status->uploadSucceeded();
  main.poll();
  EXPECT_EQ(seen.size(), 1u) << "nothing to clear, nothing published";

  // The upload flag was never set here, so it is the recorded error alone that makes the success
  // publish. Failure and success add two elements to the first one.
  status->uploadFailed(std::make_exception_ptr(std::runtime_error("refused")));
  status->uploadSucceeded();
  main.poll();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(status->uploadError(), nullptr);

  // Now only the flag is set and no error is recorded; starting and succeeding again add two, from
  // 3 to 5.
  status->uploadStarted();
  status->uploadSucceeded();
  main.poll();
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_FALSE(status->uploading());

  status->uploadSucceeded();
  main.poll();
  EXPECT_EQ(seen.size(), 5u);
  reader.cancel();
  main.poll();
}

TEST(SharedSyncStatus, SnapshotIsDerivedAgainAtEveryChange) {
  const auto status = SharedSyncStatus::create();
  status->updateCoreStatus(core(R"({"connected": true, "connecting": false,
    "priority_status": [], "streams": [],
    "downloading": {"buckets": {
      "a": {"priority": 1, "at_last": 10, "since_last": 5, "target_count": 30}}}})"));
  ASSERT_NE(status->downloadProgress(), nullptr);
  // The total is target_count less at_last, 30 - 10 = 20.
  EXPECT_EQ(status->downloadProgress()->totalOperations(), 20);
  EXPECT_EQ(status->downloadProgress()->downloadedOperations(), 5);

  // This status has no "downloading" part, so progress left over from the earlier snapshot would
  // show here.
  status->updateCoreStatus(core(kConnected));
  EXPECT_FALSE(status->downloading());
  EXPECT_EQ(status->downloadProgress(), nullptr);
}

TEST(SharedSyncStatus, AnEndedStreamIsRemovedAndGetsNoMoreUpdates) {
  TestMainExecutor main;
  const auto status = SharedSyncStatus::create();
  {
    Updates dropped = status->updates();
    // With the first element still unread, this publication waits in the stream as well.
    status->uploadStarted();
    // Its buffered elements refer to the status.
    EXPECT_GT(status.use_count(), 1);
  }
  // Destroying the stream released the buffered elements, so only the local pointer is left.
  EXPECT_EQ(status.use_count(), 1);
  status->uploadPassEnded();
  EXPECT_EQ(status.use_count(), 1) << "a dropped stream must not receive publications";

  std::vector<Seen> seen;
  auto reader = spawnTask(main.executor(), follow(status->updates(), seen));
  main.poll();
  reader.cancel();
  main.poll();
  // Published after the reader's task has ended. If the stream were still subscribed, it would
  // buffer this element and raise the use count.
  status->uploadStarted();
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(status.use_count(), 1) << "a cancelled reader's stream must be removed";
}

// Changes from several threads at once: every change is published exactly once and the reader
// ends with the final values.
TEST(SharedSyncStatus, ConcurrentChangesEachPublishOnce) {
  TestMainExecutor main;
  const auto status = SharedSyncStatus::create();
  // Subscribed before any writer starts, so no publication can be missed; the elements stay
  // buffered until the reader runs at the end.
  Updates updates = status->updates();

  constexpr int kThreads = 4;
  constexpr int kRounds = 250;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t) {
    writers.emplace_back([&] {
      for (int i = 0; i < kRounds; ++i) {
        // Publishes even when the flag is already set, so each round gives exactly two
        // publications whatever the other threads do.
        status->uploadStarted();
        status->updateCoreStatus(core(i % 2 == 0 ? kConnecting : kConnected));
        (void)status->connected();
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // The threads end in an arbitrary order, so this change after the joins fixes the final core
  // status. It leaves the upload flag as the writers set it.
  status->updateCoreStatus(core(kSynced));

  std::vector<Seen> seen;
  auto reader = spawnTask(main.executor(), follow(std::move(updates), seen));
  main.poll();
  reader.cancel();
  main.poll();
  // One first element, 2 * 4 * 250 = 2000 from the writers and one from the last change make 2002.
  ASSERT_EQ(seen.size(), size_t{1 + 2 * kThreads * kRounds + 1});
  EXPECT_TRUE(seen.back().connected);
  EXPECT_TRUE(seen.back().uploading);
  EXPECT_TRUE(status->hasSynced());
}

}  // namespace
}  // namespace dz::engine
