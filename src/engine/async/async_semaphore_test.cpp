#include "engine/async/async_semaphore.h"

#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"

#include <boost/asio/post.hpp>
#include <boost/asio/thread_pool.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace dz::engine {
namespace {

using namespace std::chrono_literals;
using Items = std::vector<char>;

// One acquire(count:) call running in its own task, watched from the test.
struct Attempt {
  std::optional<SemaphoreGrant<char>> grant;
  std::exception_ptr error;
  bool finished = false;
  std::optional<TaskHandle<void>> task;

  bool waiting() const { return !finished; }
  Items items() const { return grant ? grant->acquiredItems() : Items{}; }
  bool cancelled() const { return finished && isCancellation(error); }
};

class AsyncSemaphoreTest : public ::testing::Test {
 protected:
  std::shared_ptr<Attempt> acquire(AsyncSemaphore<char>& semaphore, int count) {
    auto attempt = std::make_shared<Attempt>();
    attempt->task = spawnTask(main_.executor(), [&semaphore, count, attempt]() -> boost::asio::awaitable<void> {
      try {
        attempt->grant.emplace(co_await semaphore.acquire(count));
      } catch (...) {
        attempt->error = std::current_exception();
      }
      attempt->finished = true;
    });
    main_.poll();
    return attempt;
  }

  TestMainExecutor main_;
};

TEST_F(AsyncSemaphoreTest, ServesStrictlyInArrivalOrderWithPartialGrants) {
  AsyncSemaphore<char> semaphore({'a', 'b', 'c', 'd'});
  auto holderOfTwo = acquire(semaphore, 2);
  auto holderOfOne = acquire(semaphore, 1);
  EXPECT_EQ(holderOfTwo->items(), (Items{'a', 'b'}));
  EXPECT_EQ(holderOfOne->items(), (Items{'c'}));

  // Asks for 2 with 1 free: takes it and waits for the second.
  auto wantsTwo = acquire(semaphore, 2);
  EXPECT_TRUE(wantsTwo->waiting());
  // Asks for 1: waits behind the earlier caller.
  auto wantsOne = acquire(semaphore, 1);
  EXPECT_TRUE(wantsOne->waiting());

  // One item comes back: it completes the earlier caller, the later one still waits.
  semaphore.release(std::move(*holderOfOne->grant));
  main_.poll();
  ASSERT_TRUE(wantsTwo->finished);
  EXPECT_EQ(wantsTwo->items(), (Items{'d', 'c'}));
  EXPECT_TRUE(wantsOne->waiting());

  // Two come back, last item first: 'b' goes to the waiter, 'a' becomes free.
  semaphore.release(std::move(*holderOfTwo->grant));
  main_.poll();
  ASSERT_TRUE(wantsOne->finished);
  EXPECT_EQ(wantsOne->items(), (Items{'b'}));
  EXPECT_EQ(acquire(semaphore, 1)->items(), (Items{'a'}));
}

TEST_F(AsyncSemaphoreTest, ReturnedItemsGoBackLastFirstAndOldestFreeIsHandedOutFirst) {
  AsyncSemaphore<char> semaphore({'a', 'b', 'c', 'd'});
  auto three = acquire(semaphore, 3);
  EXPECT_EQ(three->items(), (Items{'a', 'b', 'c'}));
  three->grant.reset();  // a dropped grant gives its items back too
  EXPECT_EQ(acquire(semaphore, 4)->items(), (Items{'d', 'c', 'b', 'a'}));
}

TEST_F(AsyncSemaphoreTest, CancelledWaiterHandsItsItemsToTheNextWaiter) {
  AsyncSemaphore<char> semaphore({'a', 'b'});
  auto holder = acquire(semaphore, 1);
  auto cancelled = acquire(semaphore, 2);  // holds 'b', waits for one more
  auto next = acquire(semaphore, 1);
  ASSERT_TRUE(cancelled->waiting());
  ASSERT_TRUE(next->waiting());

  cancelled->task->cancel();
  main_.poll();
  EXPECT_TRUE(cancelled->cancelled());
  ASSERT_TRUE(next->finished);
  EXPECT_EQ(next->items(), (Items{'b'}));

  holder->grant.reset();
  next->grant.reset();
  EXPECT_EQ(acquire(semaphore, 2)->items(), (Items{'a', 'b'}));
}

TEST_F(AsyncSemaphoreTest, CancelledAfterItsItemsArrivedStillFailsAndGivesThemBack) {
  AsyncSemaphore<char> semaphore({'a', 'b'});
  auto holder = acquire(semaphore, 1);
  auto waiter = acquire(semaphore, 2);
  // The cancel reaches the waiter's task before its resumption does.
  waiter->task->cancel();
  holder->grant.reset();
  main_.poll();
  EXPECT_TRUE(waiter->cancelled());
  EXPECT_EQ(acquire(semaphore, 2)->items(), (Items{'a', 'b'}));
}

TEST_F(AsyncSemaphoreTest, CallerCancelledBeforehandFailsWithoutQueueing) {
  AsyncSemaphore<char> semaphore({'a'});
  auto holder = acquire(semaphore, 1);
  std::exception_ptr error;
  auto task = spawnTask(main_.executor(), [&]() -> boost::asio::awaitable<void> {
    try {
      co_await sleep(1h);
    } catch (const CancellationError&) {
    }
    try {
      auto grant = co_await semaphore.acquire(1);
    } catch (...) {
      error = std::current_exception();
    }
  });
  main_.poll();
  task.cancel();
  main_.run(task.join());
  EXPECT_TRUE(isCancellation(error));

  // It never joined the queue: the item goes straight to the next caller.
  auto next = acquire(semaphore, 1);
  holder->grant.reset();
  main_.poll();
  EXPECT_EQ(next->items(), (Items{'a'}));
}

TEST_F(AsyncSemaphoreTest, DestroyingTheSemaphoreEndsWaitsWithCancellation) {
  auto semaphore = std::make_unique<AsyncSemaphore<char>>(Items{'a', 'b'});
  auto holder = acquire(*semaphore, 1);
  auto waiter = acquire(*semaphore, 2);
  ASSERT_TRUE(waiter->waiting());
  semaphore.reset();
  main_.poll();
  EXPECT_TRUE(waiter->cancelled());
  holder->grant.reset();  // a grant may outlive its semaphore
}

TEST_F(AsyncSemaphoreTest, CountOutsideOneToCountStopsTheProgram) {
  for (int count : {0, -1, 3}) {
    EXPECT_DEATH(
        {
          AsyncSemaphore<char> semaphore({'a', 'b'});
          runOnTestExecutor(semaphore.acquire(count));
        },
        "AsyncSemaphore: acquire count out of range")
        << "count " << count;
  }
}

// Many tasks on a thread pool take and give back items while a third of them are cancelled at
// arbitrary points. No item is ever held twice, and none is lost.
TEST_F(AsyncSemaphoreTest, NoItemIsLostOrSharedUnderConcurrentCancellation) {
  constexpr int kItems = 3;
  AsyncSemaphore<int> semaphore({0, 1, 2});
  std::array<std::atomic<int>, kItems> holders{};
  std::atomic<int> sharedItems{0};
  boost::asio::thread_pool pool(4);

  auto worker = [&](int seed) -> boost::asio::awaitable<void> {
    for (int i = 0; i < 100; ++i) {
      auto grant = co_await semaphore.acquire(1 + (seed + i) % kItems);
      for (int item : grant.acquiredItems()) {
        if (holders[item].fetch_add(1) != 0) ++sharedItems;
      }
      auto executor = co_await boost::asio::this_coro::executor;
      co_await boost::asio::post(executor, boost::asio::use_awaitable);
      for (int item : grant.acquiredItems()) holders[item].fetch_sub(1);
      semaphore.release(std::move(grant));
    }
  };

  std::vector<TaskHandle<void>> tasks;
  for (int seed = 0; seed < 18; ++seed) {
    tasks.push_back(spawnTask(pool.get_executor(), worker(seed)));
    if (seed % 3 == 0) tasks.back().cancel();
  }
  // A cancelled task may also have finished before its cancel arrived.
  for (int seed = 0; seed < 18; ++seed) {
    try {
      main_.run(tasks[seed].join());
    } catch (...) {
      EXPECT_TRUE(isCancellation(std::current_exception())) << "task " << seed;
      EXPECT_EQ(seed % 3, 0) << "task " << seed << " was not cancelled";
    }
  }
  EXPECT_EQ(sharedItems.load(), 0);

  auto all = main_.run(semaphore.acquire(kItems));
  auto items = all.acquiredItems();
  std::sort(items.begin(), items.end());
  EXPECT_EQ(items, (std::vector<int>{0, 1, 2}));
}

}  // namespace
}  // namespace dz::engine
