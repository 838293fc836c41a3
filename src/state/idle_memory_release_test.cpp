// The release of freed memory waits for the rebuilds to pause: a burst of schedules releases
// once, after the quiet time, and a later schedule releases again.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "state/idle_memory_release.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;

bool waitFor(const IdleMemoryRelease& release, int count) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (release.releases() < count) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(IdleMemoryRelease, ABurstReleasesOnceAfterTheQuietTimeAndALaterCallAgain) {
  boost::asio::thread_pool pool(2);
  const IdleMemoryRelease release(pool.get_executor(), 300ms);
  const auto start = std::chrono::steady_clock::now();
  for (int call = 0; call < 20; ++call) release.schedule();
  ASSERT_TRUE(waitFor(release, 1));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 300ms);
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(release.releases(), 1);

  const IdleMemoryRelease copy = release;  // copies share one release
  copy.schedule();
  ASSERT_TRUE(waitFor(release, 2));
  pool.join();
}

// Destroyed with a release pending: nothing runs afterwards and nothing is left behind.
TEST(IdleMemoryRelease, GoingAwayWithAReleasePendingIsSafe) {
  boost::asio::thread_pool pool(2);
  {
    const IdleMemoryRelease release(pool.get_executor(), 50ms);
    release.schedule();
  }
  std::this_thread::sleep_for(150ms);
  pool.join();
}

}  // namespace
}  // namespace dz::state
