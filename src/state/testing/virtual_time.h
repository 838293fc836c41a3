#pragma once
// VirtualTime: a clock and a Sleeper whose time moves only when the test moves it, so waits of
// seconds or minutes take no real time. sleep() parks the caller until the clock reaches its
// deadline; advanceTo() moves the clock and resumes (by posting to their executors) every
// sleeper whose deadline has come, earliest first. A cancelled sleeper is resumed at once with
// engine::CancellationError.
//
// The wall clock (now()) is the start instant plus the elapsed virtual time. Safe to use from
// any thread; tests drive it from the test thread.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

#include "model/day_text.h"
#include "state/runtime.h"

namespace dz::state::testing {

class VirtualTime final : public Sleeper {
 public:
  using Duration = std::chrono::steady_clock::duration;

  explicit VirtualTime(model::Instant start);
  VirtualTime(const VirtualTime&) = delete;
  VirtualTime& operator=(const VirtualTime&) = delete;

  boost::asio::awaitable<void> sleep(Duration duration) override;

  model::Instant now() const;
  Duration elapsed() const;

  // The earliest deadline of a parked sleeper (as elapsed time), or nothing when none waits.
  std::optional<Duration> nextDeadline() const;
  // The number of parked sleepers.
  std::size_t sleepers() const;

  // Moves the clock to `elapsed` (never backwards) and resumes every sleeper due by then.
  void advanceTo(Duration elapsed);

  // Resumes every parked sleeper with engine::CancellationError, leaving the clock where it is;
  // returns how many there were. For ending every timed wait when a test ends.
  std::size_t cancelAll();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace dz::state::testing
