#include "engine/async/merge_item_sequence.h"

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;
using Sequence = MergeItemSequence<AsyncStream<int>>;

class MergeItemSequenceTest : public ::testing::Test {
 protected:
  MergeItemSequenceTest()
      : MergeItemSequenceTest(AsyncStream<int>::make()) {}

  // One next() in its own task; `result` is set when it returns, `error` when it throws.
  struct PendingNext {
    std::optional<bool> result;
    std::exception_ptr error;
    std::optional<TaskHandle<void>> task;
  };

  std::shared_ptr<PendingNext> nextInTask() {
    auto pending = std::make_shared<PendingNext>();
    pending->task = spawnTask(main_.executor(), [this, pending]() -> awaitable<void> {
      try {
        pending->result = co_await iterator_.next();
      } catch (...) {
        pending->error = std::current_exception();
      }
    });
    main_.poll();
    return pending;
  }

  bool next() { return main_.run(iterator_.next()); }

  TestMainExecutor main_;
  AsyncStream<int>::Continuation upstream_;
  Sequence::Iterator iterator_;

 private:
  explicit MergeItemSequenceTest(std::pair<AsyncStream<int>, AsyncStream<int>::Continuation> made)
      : upstream_(std::move(made.second)),
        iterator_(Sequence(std::move(made.first)).makeIterator(main_.executor())) {}
};

TEST_F(MergeItemSequenceTest, SignalsAtOnceThenMergesEverythingThatArrivesWhileBusy) {
  auto first = nextInTask();
  EXPECT_FALSE(first->result);
  upstream_.yield(1);
  main_.poll();
  EXPECT_EQ(first->result, true);  // leading edge: handled at once

  // The consumer is busy: five elements become one signal.
  for (int i = 0; i < 5; ++i) upstream_.yield(i);
  main_.poll();
  EXPECT_TRUE(next());
  auto afterMerge = nextInTask();
  EXPECT_FALSE(afterMerge->result);  // nothing more is pending

  upstream_.finish();
  main_.poll();
  EXPECT_EQ(afterMerge->result, false);
}

TEST_F(MergeItemSequenceTest, EndOfUpstreamDropsThePendingSignalAndIsFinal) {
  upstream_.yield(1);
  upstream_.finish();
  main_.poll();
  EXPECT_FALSE(next());
  EXPECT_FALSE(next());
}

TEST_F(MergeItemSequenceTest, UpstreamFailureReachesOnlyAConsumerThatIsWaiting) {
  auto waiting = nextInTask();
  upstream_.finish(std::make_exception_ptr(std::runtime_error("watch failed")));
  main_.poll();
  EXPECT_NE(waiting->error, nullptr);
  EXPECT_FALSE(next());

  // Nobody waiting: the sequence just ends.
  auto [stream, producer] = AsyncStream<int>::make();
  auto iterator = Sequence(std::move(stream)).makeIterator(main_.executor());
  producer.finish(std::make_exception_ptr(std::runtime_error("watch failed")));
  main_.poll();
  EXPECT_FALSE(main_.run(iterator.next()));
}

TEST_F(MergeItemSequenceTest, CancelledConsumerEndsTheSequenceAndStopsThePollTask) {
  auto waiting = nextInTask();
  waiting->task->cancel();
  main_.poll();
  EXPECT_EQ(waiting->result, false);
  EXPECT_EQ(upstream_.yield(1), YieldResult::terminated);  // the upstream was let go
  main_.poll();
  EXPECT_FALSE(next());
}

TEST_F(MergeItemSequenceTest, ConsumerCancelledBeforeCallingNextGetsTheEndAtOnce) {
  upstream_.yield(1);
  main_.poll();
  auto task = spawnTask(main_.executor(), [this]() -> awaitable<bool> {
    try {
      co_await sleep(1h);
    } catch (const CancellationError&) {
    }
    co_return co_await iterator_.next();
  });
  main_.poll();
  task.cancel();
  EXPECT_FALSE(main_.run(task.join()));  // even with a signal pending
  main_.poll();
  EXPECT_EQ(upstream_.yield(2), YieldResult::terminated);
}

// The poll task may still hand over an element or a failure after the consumer's cancellation
// ended the sequence (it stops only when its own cancel arrives): the end stays final.
TEST_F(MergeItemSequenceTest, EndStaysFinalWhenTheUpstreamDeliversLate) {
  detail::IteratorState state;
  auto takeReady = [&state] {
    return state.inner.withLock([&](detail::MergeSequenceState& s) { return state.takeReadyLocked(s); });
  };
  state.end();
  state.upstreamElement();
  state.upstreamFailed(std::make_exception_ptr(std::runtime_error("late")));
  auto outcome = takeReady();
  ASSERT_TRUE(outcome.has_value());
  EXPECT_FALSE(outcome->signal);
  EXPECT_EQ(outcome->failure, nullptr);
}

TEST_F(MergeItemSequenceTest, DroppingTheIteratorStopsThePollTask) {
  auto [stream, producer] = AsyncStream<int>::make();
  {
    auto iterator = Sequence(std::move(stream)).makeIterator(main_.executor());
    main_.poll();
  }
  main_.poll();
  EXPECT_EQ(producer.yield(1), YieldResult::terminated);
}

// Moving hands the poll task over: the moved-from iterator is inert (dropping it neither crashes
// nor stops the task), the new owner keeps receiving, and an assignment stops the task that the
// target held before.
TEST_F(MergeItemSequenceTest, MovedFromIteratorsOwnNothing) {
  auto [firstStream, firstProducer] = AsyncStream<int>::make();
  auto [secondStream, secondProducer] = AsyncStream<int>::make();
  auto owner = Sequence(std::move(firstStream)).makeIterator(main_.executor());
  std::optional<Sequence::Iterator> target;
  {
    Sequence::Iterator movedFrom = std::move(owner);
    target.emplace(Sequence(std::move(secondStream)).makeIterator(main_.executor()));
    main_.poll();
    *target = std::move(movedFrom);
  }
  {
    Sequence::Iterator unused = std::move(owner);  // from an iterator that was already moved
  }
  main_.poll();
  EXPECT_EQ(secondProducer.yield(1), YieldResult::terminated);  // replaced by the assignment
  EXPECT_EQ(firstProducer.yield(1), YieldResult::enqueued);     // still polled by its owner
  main_.poll();
  EXPECT_TRUE(main_.run(target->next()));

  target.reset();
  main_.poll();
  EXPECT_EQ(firstProducer.yield(2), YieldResult::terminated);
}

// The poll task is due to run when its context is destroyed, so its frame goes unfinished while
// the consumer waits in next(): the consumer must go with the context, not stay parked (and
// leak with everything its frame owns).
TEST(MergeItemSequenceShutdownTest, AConsumerWaitingWhenTheContextIsDestroyedIsReleased) {
  auto [stream, producer] = AsyncStream<int>::make();
  auto token = std::make_shared<int>(0);
  const std::weak_ptr<int> consumerAlive = token;
  {
    TestMainExecutor main;
    spawnTask(main.executor(),
              [iterator = Sequence(std::move(stream)).makeIterator(main.executor()),
               token = std::move(token)]() mutable -> awaitable<void> {
                co_await iterator.next();
              });
    main.poll();
    producer.finish();
  }
  EXPECT_TRUE(consumerAlive.expired());
}

TEST_F(MergeItemSequenceTest, TwoConcurrentConsumersStopTheProgram) {
  EXPECT_DEATH(
      {
        auto first = nextInTask();
        auto second = nextInTask();
      },
      "Async throttle sequence has two concurrent listeners\\?!");
}

}  // namespace
}  // namespace dz::engine
