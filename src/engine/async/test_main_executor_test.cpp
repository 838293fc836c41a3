#include "engine/async/test_main_executor.h"

#include "engine/async/run_blocking.h"

#include <boost/asio/post.hpp>
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace dz::engine
