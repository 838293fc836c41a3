/*
 * Checks that AsyncMutex hands its value over whole and resumes the awaiting coroutine on that
 * coroutine's own executor, and that Mutex unlocks when a body throws. The coroutine tests keep
 * the actor's strand on a thread pool, while the test thread drives main.run until the awaited
 * work finishes.
 */
#include "engine/async/async_mutex.h"

#include "engine/async/mutex.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"

#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace dz::engine {
namespace {

using boost::asio::awaitable;

TEST(AsyncMutexTest, ReadsWhatWasLastReplacedAndResumesTheCallerOnItsOwnThread) {
  TestMainExecutor main;  // outlives the pool, whose threads post to it
  boost::asio::thread_pool actorThread(1);
  AsyncMutex<std::string> schema(actorThread.get_executor(), "v1");
  const auto testThread = std::this_thread::get_id();
  // The closure is a temporary that lives until main.run returns, so its reference captures stay
  // valid across each suspension.
  auto [before, after, resumedOn] = main.run([&]() -> awaitable<std::tuple<std::string, std::string, std::thread::id>> {
    auto first = co_await schema.read();
    co_await schema.replace("v2");
    auto second = co_await schema.read();
    co_return std::tuple{first, second, std::this_thread::get_id()};
  }());
  EXPECT_EQ(before, "v1");
  EXPECT_EQ(after, "v2");
  EXPECT_EQ(resumedOn, testThread);
}

// Readers on many threads never see a value half replaced.
TEST(AsyncMutexTest, ConcurrentReadersAndWritersSeeWholeValues) {
  TestMainExecutor main;  // outlives the pool, whose threads post to it
  boost::asio::thread_pool pool(4);
  // Every value stored here holds n elements equal to n, starting with one element of 1, so a mix
  // of two writes would show as an element that differs from the size.
  AsyncMutex<std::vector<int>> value(pool.get_executor(), std::vector<int>(1, 1));
  std::atomic<int> tornReads{0};
  std::vector<TaskHandle<void>> tasks;
  for (int t = 0; t < 8; ++t) {
    tasks.push_back(spawnTask(pool.get_executor(), [&, t]() -> awaitable<void> {
      for (int i = 1; i <= 50; ++i) {
        // Even t gives four writers, odd t four readers.
        if (t % 2 == 0) {
          co_await value.replace(std::vector<int>(static_cast<size_t>(i), i));
        } else {
          auto seen = co_await value.read();
          for (int element : seen) {
            if (element != static_cast<int>(seen.size())) ++tornReads;
          }
        }
      }
    }));
  }
  // Joining every task first makes the count final and ends their use of the captured locals.
  for (auto& task : tasks) main.run(task.join());
  EXPECT_EQ(tornReads.load(), 0);
}

TEST(AsyncMutexTest, MutexWithLockReturnsTheBodysResultAndUnlocksWhenTheBodyThrows) {
  Mutex<int> counter(0);
  EXPECT_THROW(counter.withLock([](int& value) {
    value = 5;
    throw std::runtime_error("failed");
  }),
               std::runtime_error);
  // Not left locked: this would deadlock otherwise.
  EXPECT_EQ(counter.withLock([](int& value) { return value + 1; }), 6);

  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&counter] {
      for (int i = 0; i < 1000; ++i) counter.withLock([](int& value) { ++value; });
    });
  }
  for (auto& thread : threads) thread.join();
  // The 6 above was returned but never stored, so the count goes from 5 to 5 + 4 * 1000.
  EXPECT_EQ(counter.withLock([](int& value) { return value; }), 4005);
}

}  // namespace
}  // namespace dz::engine
