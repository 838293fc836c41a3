// The latest-value throttle of the syncing service, on a virtual clock.
#include "engine/attachments/trigger_throttle.h"

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

#include <gtest/gtest.h>

#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "engine/attachments/testing/attachment_test_support.h"

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

// Places throttleLatest() between two streams on a manual clock and counts what comes out.
// trigger() and advance() each change the input or the time and then poll the executor, so both
// tasks have reacted by the time a test reads `passes_`. Everything runs on the test's own thread,
// so the counter needs no lock.
class AttachmentThrottleTest : public ::testing::Test {
 protected:
  AttachmentThrottleTest() {
    auto [triggers, triggersIn] = TriggerStream::make();
    auto [passes, passesIn] = TriggerStream::make();
    triggers_ = triggersIn;
    // The fixture keeps the producing end of the trigger stream in an optional, so a test can drop
    // it and end the stream.
    throttle_ = spawnTask(main_.executor(),
                          throttleLatest(std::move(triggers), 1s, clock_.sleepFunction(), passesIn));
    counter_ = spawnTask(main_.executor(), count(std::move(passes), passes_));
    // Lets both tasks reach their first wait before the test sends anything.
    main_.poll();
  }

  // Cancelling only asks the tasks to end. The poll lets them unwind while the clock and the
  // counter they refer to still exist.
  ~AttachmentThrottleTest() override {
    throttle_->cancel();
    counter_->cancel();
    main_.poll();
  }

  static awaitable<void> count(TriggerStream passes, int& counted) {
    for (;;) {
      auto pass = co_await passes.next();
      if (!pass) break;
      ++counted;
    }
  }

  void trigger(int times = 1) {
    // All triggers are queued before the executor runs, so the throttle meets them as one burst.
    for (int i = 0; i < times; ++i) triggers_->yield(Trigger{});
    main_.poll();
  }
  void advance(std::chrono::steady_clock::duration by) {
    clock_.advance(by);
    main_.poll();
  }

  TestMainExecutor main_;
  testing_support::ManualClock clock_;
  std::optional<TriggerStream::Continuation> triggers_;
  std::optional<TaskHandle<void>> throttle_;
  std::optional<TaskHandle<void>> counter_;
  int passes_ = 0;
};

TEST_F(AttachmentThrottleTest, ABurstAfterQuietGivesOneAtOnceAndOneAtTheEndOfTheInterval) {
  trigger(5);
  EXPECT_EQ(passes_, 1);  // the leading trigger, at once
  advance(999ms);
  EXPECT_EQ(passes_, 1);
  advance(1ms);
  EXPECT_EQ(passes_, 2);  // the latest of the other four
  // The second signal began another interval, but nothing is pending when it ends.
  advance(10s);
  EXPECT_EQ(passes_, 2);  // never one per trigger

  // Quiet again: the next trigger goes through at once.
  trigger();
  EXPECT_EQ(passes_, 3);
}

// Signals come out at 0, 1000 and 2000 ms: the trigger at 500 ms waits until 1000, and the three
// at 1300 ms merge into one at 2000.
TEST_F(AttachmentThrottleTest, TriggersOfEachIntervalBecomeOneAtItsEnd) {
  trigger();
  EXPECT_EQ(passes_, 1);
  advance(500ms);
  trigger();
  advance(500ms);
  EXPECT_EQ(passes_, 2);  // end of the first interval, which starts the second
  advance(300ms);
  trigger(3);
  EXPECT_EQ(passes_, 2);
  advance(700ms);
  EXPECT_EQ(passes_, 3);
  advance(1s);
  EXPECT_EQ(passes_, 3);
}

TEST_F(AttachmentThrottleTest, EndsWithItsTriggers) {
  trigger();
  // Ends the interval first. A throttle still asleep on the manual clock would not notice that its
  // triggers had ended.
  advance(1s);
  bool ended = false;
  auto join = [&]() -> awaitable<void> {
    co_await throttle_->join();
    ended = true;
  };
  auto joining = spawnTask(main_.executor(), join());
  triggers_.reset();  // the last producer goes: the trigger stream ends
  main_.poll();
  EXPECT_TRUE(ended);
}

TEST(AttachmentThrottle, DurationsMustBeFiniteAndNotNegative) {
  EXPECT_EQ(durationOfSeconds(0.25, "x"), std::chrono::milliseconds(250));
  EXPECT_EQ(durationOfSeconds(0, "x"), std::chrono::steady_clock::duration::zero());
  // NaN compares false with any bound, so it needs the finiteness check, while 1e300 is finite and
  // fails on the clock's upper limit.
  for (double bad : {-1.0, std::nan(""), std::numeric_limits<double>::infinity(), 1e300}) {
    EXPECT_THROW(durationOfSeconds(bad, "The sync period"), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace dz::engine
