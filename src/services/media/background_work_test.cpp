#include "services/media/background_work.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <numeric>
#include <thread>
#include <vector>

namespace dz::services {
namespace {

// Cache jobs depend on their order: an older logo's clean-up that ran after the newer logo's
// write would delete the newer file and keep the older one. Jobs of varied length, started in a
// burst, must run one at a time and in the order started.
TEST(BackgroundWork, JobsRunOneAtATimeInTheOrderStarted) {
  std::mutex mutex;
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<int> mostAtOnce{0};
  {
    BackgroundWork work;
    for (int i = 0; i < 64; ++i) {
      work.start([&, i] {
        const int now = ++running;
        int seen = mostAtOnce.load();
        while (now > seen && !mostAtOnce.compare_exchange_weak(seen, now)) {
        }
        // The first jobs take longest, so a pool that ran them side by side would finish
        // later jobs first.
        std::this_thread::sleep_for(std::chrono::microseconds(i < 8 ? 2000 : 50));
        {
          std::lock_guard lock(mutex);
          order.push_back(i);
        }
        --running;
      });
    }
    work.wait();
    std::vector<int> expected(64);
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(mostAtOnce.load(), 1);

    // The owner's destructor waits for a job still running.
    work.start([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      std::lock_guard lock(mutex);
      order.push_back(64);
    });
  }
  EXPECT_EQ(order.size(), 65u);
}

}  // namespace
}  // namespace dz::services
