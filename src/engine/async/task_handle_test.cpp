/*
 * Exercises tasks through their handles: joining, cancelling, blocking work, and telling
 * cancellation from other errors. Most tests drive a main executor by hand from the test thread:
 * poll() lets the spawned tasks advance to their next wait, and run() drives one coroutine to its
 * end and passes on its value or exception. Because tasks move only during those calls, the order
 * of the steps in a test decides which state a cancel or a join meets. Where a pool thread takes
 * part, promises hold its callback at a known point.
 */
#include "engine/async/task_handle.h"

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/run_blocking.h"
#include "engine/async/sleep.h"
#include "engine/async/test_main_executor.h"

#include <boost/asio/error.hpp>
#include <boost/asio/execution/blocking.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/require.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <string>
#include <thread>

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

class TaskHandleTest : public ::testing::Test {
 protected:
  // Each test gets its own executor, and as a fixture member it outlives the locals of the test
  // body.
  TestMainExecutor main_;
};

TEST_F(TaskHandleTest, JoinGivesEveryJoinerTheValueBeforeAndAfterTheEnd) {
  auto [stream, producer] = AsyncStream<int>::make();
  auto task = spawnTask(main_.executor(), [&stream]() -> awaitable<int> {
    auto value = co_await stream.next();
    co_return value.value_or(-1) * 2;
  });
  int early = 0;
  auto earlyJoiner = spawnTask(main_.executor(), [&]() -> awaitable<void> { early = co_await task.join(); });
  // Parks the task in next() and the joiner in the task's joiner list, so early is still 0 below.
  main_.poll();
  EXPECT_EQ(early, 0);

  producer.yield(21);
  // The yielded 21 resumes the task, which completes with 21 * 2 = 42 and then resumes the parked
  // joiner; an ended stream would have given -2.
  main_.poll();
  EXPECT_EQ(early, 42);
  // This join finds the outcome already stored, so it takes the path that never suspends and
  // copies the value a second time.
  EXPECT_EQ(main_.run(task.join()), 42);
}

TEST_F(TaskHandleTest, JoinRethrowsTheTasksFailure) {
  auto task = spawnTask(main_.executor(), []() -> awaitable<void> {
    throw std::runtime_error("boom");
    // Never reached, but it makes the lambda a coroutine, so the exception is thrown when the body
    // is awaited and not when the lambda is called.
    co_return;
  });
  EXPECT_THROW(
      {
        try {
          main_.run(task.join());
        } catch (const std::runtime_error& e) {
          // Checks the text here and rethrows, because EXPECT_THROW looks only at the type.
          EXPECT_STREQ(e.what(), "boom");
          throw;
        }
      },
      std::runtime_error);
}

TEST_F(TaskHandleTest, CancelThenJoinCompletesWithCancellation) {
  auto task = spawnTask(main_.executor(), []() -> awaitable<void> { co_await sleep(1h); });
  // Brings the task into its timer wait first, so that the cancel has to end a wait already under
  // way.
  main_.poll();
  EXPECT_FALSE(task.isCancelled());
  task.cancel();
  // cancel() sets the flag itself, so it reads true before the task has run again and noticed.
  EXPECT_TRUE(task.isCancelled());
  EXPECT_THROW(main_.run(task.join()), CancellationError);
}

// After one cancel, every later wait of the task ends at once and every check sees it.
TEST_F(TaskHandleTest, CancellationIsStickyForTheWholeTask) {
  struct Seen {
    bool firstSleepCancelled = false;
    bool secondSleepCancelled = false;
    bool checkSawIt = false;
    bool throwIfCancelledThrew = false;
  } seen;
  auto task = spawnTask(main_.executor(), [&seen]() -> awaitable<void> {
    try {
      co_await sleep(1h);
    } catch (const CancellationError&) {
      seen.firstSleepCancelled = true;
    }
    try {
      // The signal was emitted once, during the first sleep. This one has to end through the check
      // sleep() makes before it starts its timer; otherwise the test would wait an hour.
      co_await sleep(1h);
    } catch (const CancellationError&) {
      seen.secondSleepCancelled = true;
    }
    seen.checkSawIt = co_await isCurrentTaskCancelled();
    try {
      co_await throwIfCancelled();
    } catch (const CancellationError&) {
      seen.throwIfCancelledThrew = true;
    }
  });
  main_.poll();
  task.cancel();
  main_.run(task.join());
  EXPECT_TRUE(seen.firstSleepCancelled);
  EXPECT_TRUE(seen.secondSleepCancelled);
  EXPECT_TRUE(seen.checkSawIt);
  EXPECT_TRUE(seen.throwIfCancelledThrew);
}

TEST_F(TaskHandleTest, UncancelledTaskPassesItsChecksAndSleeps) {
  auto task = spawnTask(main_.executor(), []() -> awaitable<bool> {
    co_await sleep(1ms);
    co_await throwIfCancelled();
    co_return co_await isCurrentTaskCancelled();
  });
  EXPECT_FALSE(main_.run(task.join()));
}

TEST_F(TaskHandleTest, CancelDoesNotInterruptBlockingWorkAlreadyRunning) {
  std::promise<void> started;
  std::promise<void> proceed;
  auto proceedSignal = proceed.get_future().share();
  struct Result {
    int blockingValue = 0;
    bool cancelledAfterwards = false;
  };
  auto task = spawnTask(main_.executor(), [&]() -> awaitable<Result> {
    auto work = [&] {
      started.set_value();
      proceedSignal.wait();
      return 7;
    };
    Result result;
    result.blockingValue = co_await runBlocking(work);
    result.cancelledAfterwards = co_await isCurrentTaskCancelled();
    co_return result;
  });
  // The callback reaches the pool only once the task has run. After that this thread can block on
  // started, since a pool thread fulfils it.
  main_.poll();
  started.get_future().wait();
  task.cancel();
  main_.poll();  // the cancel reaches the task while the callback still runs
  proceed.set_value();
  // The 7 shows that the result was delivered in spite of the cancel, and the flag shows that the
  // cancel had really arrived.
  auto result = main_.run(task.join());
  EXPECT_EQ(result.blockingValue, 7);
  EXPECT_TRUE(result.cancelledAfterwards);
}

TEST_F(TaskHandleTest, JoiningShieldsTheJoinedWorkFromTheJoinersCancellation) {
  auto [stream, producer] = AsyncStream<int>::make();
  auto inner = spawnTask(main_.executor(), [&stream]() -> awaitable<int> {
    auto value = co_await stream.next();
    co_return value.value_or(-1);
  });
  auto outer = spawnTask(main_.executor(), [&inner]() -> awaitable<int> { co_return co_await inner.join(); });
  main_.poll();
  outer.cancel();
  // Lets the cancel land while outer is parked in join(), before any value exists. Only then does
  // the 5 prove that neither outer's wait nor inner's next() was ended by it.
  main_.poll();
  producer.yield(5);
  EXPECT_EQ(main_.run(outer.join()), 5);
}

TEST_F(TaskHandleTest, RunBlockingRunsOffTheCallerAndResumesOnTheCallersThread) {
  const auto testThread = std::this_thread::get_id();
  // The closure is a temporary, but it lives until the full expression ends, after run() has
  // finished the coroutine that uses its captures.
  auto threads = main_.run([&]() -> awaitable<std::pair<std::thread::id, std::thread::id>> {
    auto work = [] { return std::this_thread::get_id(); };
    auto blockingThread = co_await runBlocking(work);
    co_return std::pair{blockingThread, std::this_thread::get_id()};
  }());
  EXPECT_NE(threads.first, testThread);
  EXPECT_EQ(threads.second, testThread);
}

TEST_F(TaskHandleTest, RunBlockingPassesTheCallbacksExceptionToTheAwaitingTask) {
  // One callback returns void and the other a string, so both branches of runBlocking have to
  // carry an exception across.
  auto failing = [] { throw std::runtime_error("disk I/O error"); };
  auto failingWithValue = []() -> std::string { throw std::runtime_error("constraint failed"); };
  auto messageOf = [&](auto work) {
    try {
      main_.run([&]() -> awaitable<void> { co_await runBlocking(work); }());
    } catch (const std::runtime_error& e) {
      return std::string(e.what());
    }
    return std::string("no exception");
  };
  EXPECT_EQ(messageOf(failing), "disk I/O error");
  EXPECT_EQ(messageOf(failingWithValue), "constraint failed");
}

// The pool thread that hands over a result must be done with the caller's context before that
// context is destroyed, even when the caller's side has already moved on.
TEST(TaskHandleBlockingWorkTest, DestroyingTheCallersContextWaitsForItsBlockingWork) {
  std::promise<void> started;
  std::promise<void> proceed;
  auto proceedSignal = proceed.get_future();
  std::atomic<bool> finished{false};
  std::thread releaser;
  {
    TestMainExecutor main;
    auto work = [&] {
      started.set_value();
      proceedSignal.wait();
      finished = true;
      return 1;
    };
    auto task = spawnTask(main.executor(), [&work]() -> awaitable<int> {
      co_return co_await runBlocking(work);
    });
    main.poll();
    started.get_future().wait();
    // Another thread releases the callback because this one is about to block in main's
    // destructor. Whichever comes first, the destructor may return only after the callback has set
    // finished.
    releaser = std::thread([&proceed] { proceed.set_value(); });
  }
  EXPECT_TRUE(finished.load());
  releaser.join();
}

// A wrapper made while no exception was being handled: it nests nothing.
struct EmptyWrapper : std::runtime_error, std::nested_exception {
  EmptyWrapper() : std::runtime_error("wrapped nothing") {}
};

// Returns `inner` nested inside a runtime_error. throw_with_nested captures the exception
// currently being handled, so `inner` is rethrown and caught first; it must not be null. Applying
// the function twice gives two layers.
std::exception_ptr wrapped(std::exception_ptr inner) {
  try {
    std::rethrow_exception(inner);
  } catch (...) {
    try {
      std::throw_with_nested(std::runtime_error("while syncing"));
    } catch (...) {
      return std::current_exception();
    }
  }
}

// On an executor that never runs work inline (as the app's Qt main executor), the coroutine's
// own cancellation handler passes a cancel on through a later turn of the strand. A cancel that
// meets the task's end while its last handle goes must reach nothing freed (the address
// sanitizer build sees it), whatever the order of the two.
TEST(TaskHandleCancellationTest, ACancelMeetingTheEndOnANeverInlineExecutorTouchesNothingFreed) {
  boost::asio::io_context io;
  // With blocking.never, work submitted from inside a running handler is queued for a later turn
  // instead of running at once, which opens the gap between a cancel and its delivery.
  const boost::asio::any_io_executor never =
      boost::asio::require(io.get_executor(), boost::asio::execution::blocking.never);
  int finished = 0;
  int rounds = 0;
  // Tries 4 * 4 = 16 pairings of task length and cancel time. With 0 steps and 3 turns the cancel
  // comes late in the task's life or after it; with 3 steps and 0 turns it is requested before the
  // body has started.
  for (int steps = 0; steps < 4; ++steps) {
    for (int turnsBeforeCancel = 0; turnsBeforeCancel < 4; ++turnsBeforeCancel) {
      ++rounds;
      {
        auto task = spawnTask(never, [&finished, steps]() -> awaitable<void> {
          for (int step = 0; step < steps; ++step) {
            co_await boost::asio::post(co_await boost::asio::this_coro::executor,
                                       boost::asio::use_awaitable);
          }
          ++finished;
        });
        // poll_one() runs at most one ready handler, so the count sets how far the task gets
        // before the cancel.
        for (int turn = 0; turn < turnsBeforeCancel; ++turn) io.poll_one();
        task.cancel();
      }  // the last handle goes
      io.run();
      // run() leaves the context stopped when it runs out of work; without restart() the next
      // round's handlers would not run.
      io.restart();
    }
  }
  // A cancel must not keep the body from its end: each round adds one, so 16 are expected.
  EXPECT_EQ(finished, rounds);
}

TEST(TaskHandleCancellationTest, IsCancellationRecognisesEveryFormOfCancellation) {
  const auto cancelled = std::make_exception_ptr(CancellationError());
  const auto aborted = std::make_exception_ptr(
      boost::system::system_error(boost::asio::error::operation_aborted));
  const auto refused = std::make_exception_ptr(
      boost::system::system_error(boost::asio::error::connection_refused));
  // Pairs each error with the expected answer, bare or nested. A null pointer, a wrapper whose
  // nested pointer is null and a thrown int, which is no std::exception, must all give false.
  struct Case {
    const char* name;
    std::exception_ptr error;
    bool expected;
  } cases[] = {
      {"null", nullptr, false},
      {"CancellationError", cancelled, true},
      {"operation_aborted", aborted, true},
      {"wrapped CancellationError", wrapped(cancelled), true},
      {"wrapped operation_aborted", wrapped(aborted), true},
      {"wrapped twice", wrapped(wrapped(cancelled)), true},
      {"wrapper of nothing", std::make_exception_ptr(EmptyWrapper()), false},
      {"other system error", refused, false},
      {"wrapped other system error", wrapped(refused), false},
      {"runtime_error", std::make_exception_ptr(std::runtime_error("x")), false},
      {"int", std::make_exception_ptr(42), false},
  };
  for (const auto& c : cases) EXPECT_EQ(isCancellation(c.error), c.expected) << c.name;
}

}  // namespace
}  // namespace dz::engine
