#pragma once
// IdleMemoryRelease: gives the memory that the mirrors' rebuilds freed back to the system once
// those rebuilds have paused. Every write reads and groups a customer history again; returning
// the freed pages after each round would only make the next round fault them back in (measured:
// several milliseconds of the main executor per sale), so the release waits for a quiet moment.
// Copies share one release; safe to call from any thread.
//
// What a release can give back depends on how the C library's allocator keeps freed memory:
// configureAllocatorForRelease() sets it up so that a burst's freed memory can be returned.
#include <chrono>
#include <memory>

#include <boost/asio/any_io_executor.hpp>

namespace dz::state {

// Sets the process's allocator up so that memory freed after a burst goes back to the system:
// blocks of 1 MiB and more get a mapping of their own, returned as soon as they are freed, and a
// worker thread's heap gives up its free end as it grows past 128 KiB. Without this, glibc raises
// both limits (up to 32 and 64 MiB) once the first large block is freed, and from then on a
// worker thread's heap keeps tens of megabytes that no release can return (the C library's trim
// reaches the free end of the main thread's heap only). Call once, at the start of main(),
// before any other thread runs. Does nothing with another C library.
void configureAllocatorForRelease();

class IdleMemoryRelease {
 public:
  // Releases on `executor` (a thread of the blocking pool) after `quiet` without a schedule().
  IdleMemoryRelease(const boost::asio::any_io_executor& executor, std::chrono::milliseconds quiet);

  // Releases once `quiet` has passed with no further call; each call moves the release later.
  void schedule() const;

  // How many releases have run (for tests).
  int releases() const;

 private:
  struct Shared;
  std::shared_ptr<Shared> shared_;
};

}  // namespace dz::state
