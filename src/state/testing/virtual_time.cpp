/*
 * Keeps parked coroutines in a map ordered by deadline and resumes them when the clock is moved or
 * they are cancelled. sleep() takes an id and a deadline, connects its cancellation slot and
 * parks; advanceTo, cancel and cancelAll later take the waiter out and resume it with a flag
 * saying whether it was cancelled. One mutex guards the clock, the ids and the map.
 */
#include "state/testing/virtual_time.h"

#include <utility>
#include <vector>

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/async/cancellation.h"
#include "engine/async/resumption.h"

namespace dz::state::testing {

namespace asio = boost::asio;

struct VirtualTime::State {
  using Waiter = engine::detail::Resumption<bool>;  // true: cancelled

  explicit State(model::Instant start) : start(start) {}

  const model::Instant start;
  mutable std::mutex lock;
  Duration elapsed{0};
  std::uint64_t nextId = 0;
  // By deadline, then by arrival.
  std::multimap<Duration, std::pair<std::uint64_t, Waiter>> waiting;

  // The deadline is checked again under the lock, because the clock may have moved since sleep()
  // computed it; parked regardless, the waiter would miss that advance. A zero or negative
  // duration also resumes here at once.
  void park(Duration deadline, std::uint64_t id, Waiter waiter) {
    std::lock_guard guard(lock);
    if (deadline <= elapsed) {
      waiter.resume(false);
      return;
    }
    waiting.emplace(deadline, std::make_pair(id, std::move(waiter)));
  }

  // The map is keyed by deadline, so the id is searched for one by one. An id not found is
  // ignored, which makes a cancellation after the wake-up harmless.
  void cancel(std::uint64_t id) {
    std::lock_guard guard(lock);
    for (auto it = waiting.begin(); it != waiting.end(); ++it) {
      if (it->second.first == id) {
        it->second.second.resume(true);
        waiting.erase(it);
        return;
      }
    }
  }
};

VirtualTime::VirtualTime(model::Instant start) : state_(std::make_shared<State>(start)) {}

asio::awaitable<void> VirtualTime::sleep(Duration duration) {
  co_await engine::throwIfCancelled();
  // The coroutine holds its own reference, so the state outlives the VirtualTime object while a
  // sleeper still needs it.
  auto state = state_;
  std::uint64_t id;
  Duration deadline;
  {
    std::lock_guard guard(state->lock);
    id = state->nextId++;
    deadline = state->elapsed + duration;
  }
  // Named, not a temporary: see the note on initiations in engine/async/resumption.h.
  auto suspend = [state, id, deadline](auto handler) {
    // Taken before the handler is moved into the waiter below.
    auto slot = asio::get_associated_cancellation_slot(handler);
    if (slot.is_connected()) {
      slot.assign([state, id](asio::cancellation_type type) {
        if (engine::detail::isCancelRequest(type)) state->cancel(id);
      });
    }
    state->park(deadline, id, State::Waiter(std::move(handler)));
  };
  const bool cancelled =
      co_await asio::async_initiate<const asio::use_awaitable_t<>, void(bool)>(
          std::move(suspend), asio::use_awaitable);
  if (cancelled) throw engine::CancellationError();
}

model::Instant VirtualTime::now() const {
  // Fractions of a millisecond are cut off: 1.9 ms elapsed adds 1 ms.
  return state_->start + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed());
}

VirtualTime::Duration VirtualTime::elapsed() const {
  std::lock_guard guard(state_->lock);
  return state_->elapsed;
}

std::optional<VirtualTime::Duration> VirtualTime::nextDeadline() const {
  std::lock_guard guard(state_->lock);
  if (state_->waiting.empty()) return std::nullopt;
  return state_->waiting.begin()->first;
}

std::size_t VirtualTime::sleepers() const {
  std::lock_guard guard(state_->lock);
  return state_->waiting.size();
}

void VirtualTime::advanceTo(Duration elapsed) {
  std::lock_guard guard(state_->lock);
  if (elapsed > state_->elapsed) state_->elapsed = elapsed;
  // With deadlines of 2 s, 2 s and 5 s, advancing to 3 s resumes the first two in the order they
  // parked and leaves the third. Each node leaves the map before its waiter is resumed, so none is
  // resumed twice.
  while (!state_->waiting.empty() && state_->waiting.begin()->first <= state_->elapsed) {
    auto node = state_->waiting.extract(state_->waiting.begin());
    node.mapped().second.resume(false);
  }
}

std::size_t VirtualTime::cancelAll() {
  std::lock_guard guard(state_->lock);
  const std::size_t count = state_->waiting.size();
  while (!state_->waiting.empty()) {
    auto node = state_->waiting.extract(state_->waiting.begin());
    node.mapped().second.resume(true);
  }
  return count;
}

}  // namespace dz::state::testing
