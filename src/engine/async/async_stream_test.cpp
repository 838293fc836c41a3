#include "engine/async/async_stream.h"

#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "engine/async/testing/counted_error.h"
#include "testing/wait_limit.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using boost::asio::awaitable;

class AsyncStreamTest : public ::testing::Test {
 protected:
  // Starts a task that takes one element; `result` is set when next() returns.
  TaskHandle<void> nextInTask(AsyncStream<int>& stream, std::optional<std::optional<int>>& result) {
    auto task = spawnTask(main_.executor(), [&stream, &result]() -> awaitable<void> {
      result = co_await stream.next();
    });
    main_.poll();
    return task;
  }

  TestMainExecutor main_;
};

TEST_F(AsyncStreamTest, DeliversBufferedAndLaterElementsInOrderThenTheEnd) {
  auto [stream, producer] = AsyncStream<int>::make();
  EXPECT_EQ(producer.yield(1), YieldResult::enqueued);
  EXPECT_EQ(producer.yield(2), YieldResult::enqueued);
  EXPECT_EQ(main_.run(stream.next()), 1);
  EXPECT_EQ(main_.run(stream.next()), 2);

  std::optional<std::optional<int>> third;
  nextInTask(stream, third);
  EXPECT_FALSE(third.has_value());  // waits
  producer.yield(3);
  producer.yield(4);
  producer.finish();
  EXPECT_EQ(producer.yield(5), YieldResult::terminated);
  main_.poll();
  EXPECT_EQ(third, std::optional<int>(3));
  EXPECT_EQ(main_.run(stream.next()), 4);  // buffered elements outlive the finish
  EXPECT_EQ(main_.run(stream.next()), std::nullopt);
  EXPECT_EQ(main_.run(stream.next()), std::nullopt);
}

TEST_F(AsyncStreamTest, FinishingWithAnErrorThrowsItOnceAfterTheBufferedElements) {
  auto [stream, producer] = AsyncStream<int>::make();
  producer.yield(1);
  producer.finish(std::make_exception_ptr(std::runtime_error("sync failed")));
  EXPECT_EQ(main_.run(stream.next()), 1);
  EXPECT_THROW(main_.run(stream.next()), std::runtime_error);
  EXPECT_EQ(main_.run(stream.next()), std::nullopt);
}

TEST_F(AsyncStreamTest, ErrorReachesAWaitingConsumer) {
  auto [stream, producer] = AsyncStream<int>::make();
  std::exception_ptr error;
  auto task = spawnTask(main_.executor(), [&]() -> awaitable<void> {
    try {
      co_await stream.next();
    } catch (...) {
      error = std::current_exception();
    }
  });
  main_.poll();
  producer.finish(std::make_exception_ptr(std::runtime_error("sync failed")));
  main_.run(task.join());
  EXPECT_NE(error, nullptr);
}

// The stream keeps no copy of the error it was finished with beside the one its consumer gets:
// once the consumer lets go of the error, it is gone, even while finish() is still running (here
// inside the termination hook, which finish() runs last). A copy left with the finishing thread
// would be freed there, unordered with the consumer's reads of it.
TEST_F(AsyncStreamTest, TheConsumerHoldsTheOnlyReferenceToTheErrorItGets) {
  struct Case {
    const char* name;
    bool consumerWaits;  // parked in next() before finish(), or asking afterwards
  } cases[] = {{"the consumer asks after the finish", false},
               {"the consumer waits when the stream is finished", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto living = std::make_shared<std::atomic<int>>(0);
    auto [stream, producer] = AsyncStream<int>::make();
    std::exception_ptr received;
    const auto takeNext = [&stream, &received]() -> awaitable<void> {
      try {
        co_await stream.next();
      } catch (...) {
        received = std::current_exception();
      }
    };
    std::optional<TaskHandle<void>> waiting;
    if (c.consumerWaits) {
      waiting = spawnTask(main_.executor(), takeNext);
      main_.poll();
    }
    std::optional<int> livingOnceDropped;
    producer.setOnTermination([&] {
      if (waiting) {
        main_.run(waiting->join());
      } else {
        main_.run(takeNext());
      }
      const bool got = received != nullptr;
      received = nullptr;
      if (got) livingOnceDropped = living->load();
    });
    auto error = std::make_exception_ptr(testing::CountedError(living));
    producer.finish(std::move(error));
    EXPECT_EQ(livingOnceDropped, 0);
  }
}

// However the stream ends, its termination hook runs once, and only then.
TEST_F(AsyncStreamTest, TerminationHookRunsExactlyOnceWhicheverWayTheStreamEnds) {
  using Stream = AsyncStream<int>;
  struct Case {
    const char* name;
    // Ends the stream; may give up ownership of the consumer or producer ends.
    std::function<void(TestMainExecutor&, std::optional<Stream>&, std::optional<Stream::Continuation>&)> end;
    bool consumerSide;  // yields are refused afterwards
  } cases[] = {
      {"consumer drops the stream",
       [](auto&, auto& stream, auto&) { stream.reset(); }, true},
      {"consumer task cancelled while waiting",
       [](auto& main, auto& stream, auto&) {
         auto task = spawnTask(main.executor(), [&stream]() -> awaitable<void> {
           co_await stream->next();
         });
         main.poll();
         task.cancel();
         main.run(task.join());
       },
       true},
      {"consumer task cancelled before calling next",
       [](auto& main, auto& stream, auto&) {
         auto task = spawnTask(main.executor(), [&stream]() -> awaitable<std::optional<int>> {
           try {
             co_await sleep(1h);
           } catch (const CancellationError&) {
           }
           co_return co_await stream->next();
         });
         main.poll();
         task.cancel();
         EXPECT_EQ(main.run(task.join()), std::nullopt);
       },
       true},
      {"producer finishes", [](auto&, auto&, auto& producer) { producer->finish(); }, false},
      {"last producer copy dropped", [](auto&, auto&, auto& producer) { producer.reset(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto [consumer, feeder] = Stream::make();
    std::optional<Stream> stream(std::move(consumer));
    std::optional<Stream::Continuation> producer(std::move(feeder));
    int runs = 0;
    producer->setOnTermination([&runs] { ++runs; });

    c.end(main_, stream, producer);
    EXPECT_EQ(runs, 1);
    if (c.consumerSide) {
      EXPECT_EQ(producer->yield(2), YieldResult::terminated);
    }

    // Whatever else ends afterwards, the hook does not run again.
    if (producer) producer->finish();
    stream.reset();
    producer.reset();
    EXPECT_EQ(runs, 1);
  }
}

TEST_F(AsyncStreamTest, HookSetAfterTheEndRunsAtOnce) {
  auto [stream, producer] = AsyncStream<int>::make();
  producer.finish();
  bool ran = false;
  producer.setOnTermination([&ran] { ran = true; });
  EXPECT_TRUE(ran);
}

TEST_F(AsyncStreamTest, ElementsFromAnotherThreadArriveCompleteAndInOrder) {
  constexpr int kCount = 2000;
  auto [stream, producer] = AsyncStream<int>::make();
  boost::asio::thread_pool pool(1);
  boost::asio::post(pool, [producer = producer] {
    for (int i = 0; i < kCount; ++i) producer.yield(i);
    producer.finish();
  });
  auto received = main_.run([&stream]() -> awaitable<std::vector<int>> {
    std::vector<int> values;
    for (;;) {
      auto value = co_await stream.next();
      if (!value) break;
      values.push_back(*value);
    }
    co_return values;
  }());
  pool.join();
  ASSERT_EQ(received.size(), static_cast<size_t>(kCount));
  for (int i = 0; i < kCount; ++i) ASSERT_EQ(received[i], i);
}

TEST_F(AsyncStreamTest, TwoConcurrentConsumersStopTheProgram) {
  EXPECT_DEATH(
      {
        TestMainExecutor main;
        auto made = AsyncStream<int>::make();
        auto first = spawnTask(main.executor(), made.first.next());
        auto second = spawnTask(main.executor(), made.first.next());
        main.poll();
      },
      "AsyncStream has two concurrent consumers");
}

}  // namespace
}  // namespace dz::engine

namespace dz::engine {
namespace {

// An execution context that runs queued functions when drained, and once closed drops every
// function handed to it at once, inline, as a main loop that is shutting down does.
class ClosingContext : public boost::asio::execution_context {
  struct Function {
    virtual ~Function() = default;
    virtual void run() = 0;
  };
  template <typename F>
  struct Queued final : Function {
    explicit Queued(F f) : f(std::move(f)) {}
    void run() override { std::move(f)(); }
    F f;
  };

 public:
  class Executor {
   public:
    explicit Executor(ClosingContext& context) noexcept : context_(&context) {}
    template <typename Function>
    void execute(Function&& function) const {
      if (context_->closed) return;  // `function` is destroyed here, inline
      context_->queue.push_back(
          std::make_unique<Queued<std::decay_t<Function>>>(std::forward<Function>(function)));
    }
    boost::asio::execution_context& query(boost::asio::execution::context_t) const noexcept {
      return *context_;
    }
    static constexpr boost::asio::execution::blocking_t query(
        boost::asio::execution::blocking_t) noexcept {
      return boost::asio::execution::blocking.never;
    }
    Executor require(boost::asio::execution::blocking_t::never_t) const noexcept { return *this; }
    friend bool operator==(const Executor& a, const Executor& b) noexcept {
      return a.context_ == b.context_;
    }
    friend bool operator!=(const Executor& a, const Executor& b) noexcept { return !(a == b); }

   private:
    ClosingContext* context_;
  };

  Executor get_executor() noexcept { return Executor(*this); }
  void drain() {
    while (!queue.empty()) {
      auto function = std::move(queue.front());
      queue.erase(queue.begin());
      function->run();
    }
  }

  bool closed = false;
  std::vector<std::unique_ptr<Function>> queue;
};

// A consumer waiting in next() on a context that is closing: ending the stream hands the waiter
// to the context, which destroys it inline, and with it the consumer's frame and its end of
// the same stream. That must not deadlock on the stream's own lock.
TEST(AsyncStreamTeardown, AWaiterDroppedInlineMayEndTheSameStream) {
  for (const bool byProducer : {true, false}) {
    auto outcome = std::async(std::launch::async, [byProducer] {
      ClosingContext context;
      auto [consumer, producer] = AsyncStream<int>::make();
      auto shared = std::make_shared<AsyncStream<int>>(std::move(consumer));
      std::weak_ptr<AsyncStream<int>> watch = shared;
      boost::asio::co_spawn(
          context.get_executor(),
          [stream = std::move(shared)]() -> awaitable<void> { co_await stream->next(); },
          boost::asio::detached);
      context.drain();  // the consumer now waits in next()
      context.closed = true;
      if (byProducer) {
        producer.finish();
      } else {
        producer.yield(1);
      }
      return watch.expired();  // the consumer's frame, and its end of the stream, are gone
    });
    ASSERT_EQ(outcome.wait_for(dz::testing::waitLimit()), std::future_status::ready)
        << "deadlock (by " << (byProducer ? "finish" : "yield") << ")";
    EXPECT_TRUE(outcome.get());
  }
}

}  // namespace
}  // namespace dz::engine
