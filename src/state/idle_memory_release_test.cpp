// The release of freed memory waits for the rebuilds to pause: a burst of schedules releases
// once, after the quiet time, and a later schedule releases again; what a worker thread freed
// then goes back to the system.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include <boost/asio/thread_pool.hpp>

#include "state/idle_memory_release.h"
#include "testing/wait_limit.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;

bool waitFor(const IdleMemoryRelease& release, int count) {
  const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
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

// The resident memory of this process in bytes.
long residentBytes() {
  long size = 0;
  long resident = 0;
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
  std::fclose(statm);
  return read == 2 ? resident * sysconf(_SC_PAGESIZE) : -1;
}

// `bytes` allocated as blocks of `blockBytes`, each page written so that it is resident.
std::vector<std::unique_ptr<char[]>> residentBlocks(long bytes, long blockBytes) {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (long made = 0; made < bytes; made += blockBytes) {
    blocks.emplace_back(new char[static_cast<std::size_t>(blockBytes)]);
    volatile char* block = blocks.back().get();
    for (long at = 0; at < blockBytes; at += 4096) block[at] = 1;
  }
  return blocks;
}

// The start-up frees a large block early and later reads and groups its history on worker
// threads; once those threads have freed what they built, the release gives it back, whether it
// came as blocks with a mapping of their own or as pieces of a worker thread's heap. Run in a
// fresh process each, as the allocator's settings are the whole process's.
TEST(IdleMemoryRelease, WhatAWorkerThreadFreedGoesBackToTheSystem) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the sanitizers bring their own allocator";
#endif
  constexpr long kMiB = 1 << 20;
  for (const long blockBytes : {64 * 1024L, 512 * 1024L, 4 * kMiB}) {
    SCOPED_TRACE(blockBytes);
    EXPECT_EXIT(
        {
          configureAllocatorForRelease();
          boost::asio::thread_pool pool(1);
          const IdleMemoryRelease release(pool.get_executor(), 10ms);
          residentBlocks(16 * kMiB, 16 * kMiB);  // made and freed at once
          const long before = residentBytes();
          std::thread worker([blockBytes] { residentBlocks(24 * kMiB, blockBytes); });
          worker.join();
          release.schedule();
          const bool released = waitFor(release, 1);
          const long grown = residentBytes() - before;
          std::fprintf(stderr, "resident after the release: %ld KiB more than before\n",
                       grown / 1024);
          std::exit(released && before > 0 && grown < 4 * kMiB ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
}  // namespace dz::state
