/*
 * Backs the sleeper interface with the engine's timed wait, adding nothing.
 */
#include "state/runtime.h"

#include "engine/async/sleep.h"

namespace dz::state {

boost::asio::awaitable<void> SystemSleeper::sleep(std::chrono::steady_clock::duration duration) {
  co_await engine::sleep(duration);
}

}  // namespace dz::state
