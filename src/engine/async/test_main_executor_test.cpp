#include "engine/async/test_main_executor.h"

#include "engine/async/run_blocking.h"

#include <boost/asio/async_result.hpp>
#include <boost/asio/execution/context.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace dz::engine {
namespace {

using boost::asio::awaitable;

TEST(TestMainExecutorTest, RunWaitsForWorkOnOtherThreadsAndRethrowsFailures) {
  TestMainExecutor main;
  auto fromPool = main.run([]() -> awaitable<int> {
    auto work = [] { return 3; };
    co_return co_await runBlocking(work);
  }());
  EXPECT_EQ(fromPool, 3);
  EXPECT_THROW(main.run([]() -> awaitable<void> {
    throw std::logic_error("bad");
    co_return;
  }()),
               std::logic_error);
  EXPECT_EQ(runOnTestExecutor([]() -> awaitable<int> { co_return 4; }()), 4);
}

TEST(TestMainExecutorTest, PollRunsEveryReadyHandlerWithoutWaiting) {
  TestMainExecutor main;
  int ran = 0;
  boost::asio::post(main.executor(), [&] {
    ++ran;
    boost::asio::post(main.executor(), [&] { ++ran; });
  });
  EXPECT_EQ(main.poll(), 2u);
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(main.poll(), 0u);
}

boost::asio::io_context& contextOf(TestMainExecutor& main) {
  return static_cast<boost::asio::io_context&>(
      boost::asio::query(main.executor(), boost::asio::execution::context));
}

// A pool thread that gives back the context's last unit of work stops the context a moment
// later; that stop can land while a later run is already waiting. Here the pool thread stops the
// context before it hands over the result the run waits for.
TEST(TestMainExecutorTest, AStopFromAnotherThreadDuringARunDoesNotEndTheRun) {
  TestMainExecutor main;
  auto& context = contextOf(main);
  const int value = main.run([&]() -> awaitable<int> {
    auto work = [&] {
      context.stop();
      return 5;
    };
    co_return co_await runBlocking(work);
  }());
  EXPECT_EQ(value, 5);
  EXPECT_EQ(main.run([]() -> awaitable<int> { co_return 6; }()), 6);
}

// With the count of outstanding work unbalanced (given back more often than taken), the context
// stops again at once after every restart: the run fails instead of spinning.
TEST(TestMainExecutorTest, AnUnbalancedCountOfWorkFailsTheRun) {
  TestMainExecutor main;
  auto& context = contextOf(main);
  // Declared after `main`, so the parked coroutine goes before the context does.
  std::function<void()> parked;
  EXPECT_THROW(main.run([&]() -> awaitable<void> {
                 // Given back: the spawn's two holds (its own and its completion handler's)
                 // and the run's: nothing keeps the context running now.
                 for (int i = 0; i < 3; ++i) context.get_executor().on_work_finished();
                 auto park = [&](auto handler) {
                   parked = [h = std::make_shared<decltype(handler)>(std::move(handler))] {};
                 };
                 co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                                      void()>(park, boost::asio::use_awaitable);
               }()),
               std::logic_error);
  parked = nullptr;
}

}  // namespace
}  // namespace dz::engine
