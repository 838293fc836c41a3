// The task group of the sync job and the sync task: the first child to end decides.
#include "engine/attachments/first_child_group.h"

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <boost/asio/strand.hpp>

#include "engine/async/async_stream.h"
#include "engine/attachments/actor.h"
#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "engine/log/capturing_log_writer.h"
#include "engine/log/default_logger.h"

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

class AttachmentSyncTaskGroupTest : public ::testing::Test {
 protected:
  // A child that waits until it is cancelled and records how it ended.
  ChildTask waitsForCancel(const std::string& name) {
    return [this, name]() -> awaitable<void> {
      try {
        co_await sleep(1h);
      } catch (const CancellationError&) {
        ended.push_back(name + " cancelled");
        throw;
      }
    };
  }
  // A child that waits for `release` and then ends as `outcome` says.
  ChildTask endsOn(const std::string& name, AsyncStream<bool>& release, bool fail) {
    return [this, name, &release, fail]() -> awaitable<void> {
      co_await release.next();
      ended.push_back(name + (fail ? " failed" : " done"));
      if (fail) throw std::runtime_error(name + " failed");
    };
  }

  static awaitable<void> recordOutcome(TaskHandle<void> group, std::string& outcome) {
    try {
      co_await group.join();
      outcome = "returned";
    } catch (const std::exception& error) {
      outcome = error.what();
    }
  }

  // Starts the group in a task; its outcome lands in `outcome`.
  TaskHandle<void> startGroup(std::vector<ChildTask> children) {
    auto group = spawnTask(main.executor(), runUntilFirstChildEnds(main.executor(),
                                                                   std::move(children)));
    watcher.emplace(spawnTask(main.executor(), recordOutcome(group, outcome)));
    main.poll();
    return group;
  }

  TestMainExecutor main;
  std::vector<std::string> ended;
  std::string outcome;
  std::optional<TaskHandle<void>> watcher;
};

TEST_F(AttachmentSyncTaskGroupTest, AFirstFailureCancelsTheOthersAndIsThrown) {
  auto [release, releaseIn] = AsyncStream<bool>::make();
  startGroup({waitsForCancel("a"), endsOn("b", release, /*fail=*/true), waitsForCancel("c")});
  EXPECT_EQ(outcome, "");
  releaseIn.yield(true);
  main.poll();
  EXPECT_EQ(outcome, "b failed");
  EXPECT_EQ(ended, (std::vector<std::string>{"b failed", "a cancelled", "c cancelled"}));
}

TEST_F(AttachmentSyncTaskGroupTest, AFirstChildThatEndsWellWaitsForTheOthersAndDropsTheirFailures) {
  auto [first, firstIn] = AsyncStream<bool>::make();
  auto [second, secondIn] = AsyncStream<bool>::make();
  startGroup({endsOn("a", first, /*fail=*/false), endsOn("b", second, /*fail=*/true)});
  firstIn.yield(true);
  main.poll();
  EXPECT_EQ(outcome, "") << "still waiting for b";
  secondIn.yield(true);
  main.poll();
  EXPECT_EQ(outcome, "returned");
  EXPECT_EQ(ended, (std::vector<std::string>{"a done", "b failed"}));
}

TEST_F(AttachmentSyncTaskGroupTest, CancellingTheGroupCancelsAndJoinsEveryChild) {
  auto [first, firstIn] = AsyncStream<bool>::make();
  auto group = startGroup({waitsForCancel("a"), waitsForCancel("b")});
  group.cancel();
  main.poll();
  EXPECT_EQ(outcome, CancellationError().what());
  EXPECT_EQ(ended.size(), 2u);

  // Also after the first child ended well, while the group waits for the rest.
  ended.clear();
  outcome.clear();
  auto second = startGroup({endsOn("a", first, /*fail=*/false), waitsForCancel("b")});
  firstIn.yield(true);
  main.poll();
  second.cancel();
  main.poll();
  EXPECT_EQ(outcome, CancellationError().what());
  EXPECT_EQ(ended, (std::vector<std::string>{"a done", "b cancelled"}));
}

class FirstChildGroup : public AttachmentSyncTaskGroupTest {};

// The group and the job run after the statement that made them has ended (a task starts its
// body later), so the executor they are given, here a strand made in that statement, must be
// theirs to keep.
TEST_F(FirstChildGroup, AGroupAndAJobOutliveTheExecutorTheyWereGiven) {
  auto [release, releaseIn] = AsyncStream<bool>::make();
  auto group = spawnTask(main.executor(),
                         runUntilFirstChildEnds(boost::asio::make_strand(main.executor()),
                                                {endsOn("a", release, /*fail=*/false)}));
  watcher.emplace(spawnTask(main.executor(), recordOutcome(group, outcome)));
  main.poll();
  releaseIn.yield(true);
  main.poll();
  EXPECT_EQ(outcome, "returned");
  EXPECT_EQ(ended, std::vector<std::string>{"a done"});

  auto writer = std::make_shared<CapturingLogWriter>();
  DefaultLogger logger(LogSeverity::debug, DefaultLogger::Writers{writer});
  auto [fail, failIn] = AsyncStream<bool>::make();
  auto job = spawnTask(main.executor(),
                       runJobLoggingFailure(boost::asio::make_strand(main.executor()),
                                            {endsOn("c", fail, /*fail=*/true)}, logger,
                                            "Sync error: ", "tag"));
  main.poll();
  failIn.yield(true);
  main.poll();
  main.run(job.join());
  const auto entries = writer->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "Sync error: c failed");
  EXPECT_EQ(entries[0].severity, LogSeverity::error);
}

// The actors hand out onActor's awaitable unstarted (isolated(), withContext()): it runs on the
// strand it was given even when the variable it came from holds another strand by the time the
// awaitable starts.
TEST(CoroutineArguments, OnActorRunsOnTheStrandItWasGiven) {
  TestMainExecutor main;
  const ActorStrand first = boost::asio::make_strand(main.executor());
  const ActorStrand second = boost::asio::make_strand(main.executor());
  ActorStrand current = first;
  auto onFirst = [&first]() -> awaitable<bool> { co_return first.running_in_this_thread(); };
  auto pending = onActor(current, onFirst());
  current = second;
  EXPECT_TRUE(main.run(std::move(pending)));
}

}  // namespace
}  // namespace dz::engine
