#pragma once
// IdleMemoryRelease: gives the memory that the mirrors' rebuilds freed back to the system once
// those rebuilds have paused. Every write reads and groups a customer history again; returning
// the freed pages after each round would only make the next round fault them back in (measured:
// several milliseconds of the main executor per sale), so the release waits for a quiet moment.
// Copies share one release; safe to call from any thread.
#include <chrono>
#include <memory>

#include <boost/asio/any_io_executor.hpp>

namespace dz::state {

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
