#pragma once
// sleep: suspends the calling coroutine for a while on the monotonic clock.
#include <boost/asio/awaitable.hpp>

#include <chrono>

namespace dz::engine {

// Resumes after `duration` on the caller's executor. Throws CancellationError when the task is
// cancelled before or during the wait.
boost::asio::awaitable<void> sleep(std::chrono::steady_clock::duration duration);

}  // namespace dz::engine
