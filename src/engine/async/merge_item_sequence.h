#pragma once
// MergeItemSequence<Upstream>: merges every upstream element that arrives while its consumer is
// busy into one pending signal. The engine's throttles are built on it.
//
// Upstream is an asynchronous sequence: `co_await upstream.next()` yields an optional-like value,
// empty at the end, and may throw. makeIterator() moves the upstream into a poll task that
// iterates it on the given executor; the Iterator's next() then returns true for a signal
// ("something arrived"; the elements' values are discarded) and false at the end.
//
// Throttling with it: take a signal with next(), do the work, sleep for the interval, and only
// then call next() again. A signal that arrives while the consumer waits is handled at once
// (leading edge); all signals that arrive during the work or the sleep become one run right
// after the sleep (trailing edge); so no change is missed, several changes cause one run, and
// the interval is measured from the end of the work.
//
// Thread-safety: the upstream may deliver on any thread. One consumer only: calling next()
// while another next() is pending stops the program.
#include "engine/async/cancellation.h"
#include "engine/async/fatal_error.h"
#include "engine/async/mutex.h"
#include "engine/async/resumption.h"
#include "engine/async/task_handle.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace dz::engine {

namespace detail {

// What next() hands its consumer: a signal (true), the end (false), or a failure.
struct MergeOutcome {
  bool signal = false;
  std::exception_ptr failure;
};

struct MergeSequenceState {
  struct WaitingForUpstream {  // a consumer waits
    Resumption<MergeOutcome> consumer;
  };
  struct HasPendingEvent {  // one merged signal (or the upstream's failure) waits to be taken
    std::exception_ptr failure;
  };
  struct Idle {};
  struct Done {};  // final
  std::variant<WaitingForUpstream, HasPendingEvent, Idle, Done> value{Idle{}};
};

struct IteratorState {
  Mutex<MergeSequenceState> inner;

  void upstreamElement() {
    inner.withLock([](MergeSequenceState& s) {
      if (std::holds_alternative<MergeSequenceState::Done>(s.value)) return;
      if (auto* waiting = std::get_if<MergeSequenceState::WaitingForUpstream>(&s.value)) {
        waiting->consumer.resume(MergeOutcome{true, nullptr});
        s.value = MergeSequenceState::Idle{};
      } else {
        s.value = MergeSequenceState::HasPendingEvent{nullptr};
      }
    });
  }

  void upstreamFailed(std::exception_ptr failure) {
    inner.withLock([&](MergeSequenceState& s) {
      if (std::holds_alternative<MergeSequenceState::Done>(s.value)) return;
      if (auto* waiting = std::get_if<MergeSequenceState::WaitingForUpstream>(&s.value)) {
        waiting->consumer.resume(MergeOutcome{false, std::move(failure)});
        s.value = MergeSequenceState::Idle{};
      } else {
        s.value = MergeSequenceState::HasPendingEvent{std::move(failure)};
      }
    });
  }

  // The upstream ended, or the consumer was cancelled: a waiting consumer gets the end and
  // anything pending is dropped.
  void end() {
    inner.withLock([](MergeSequenceState& s) {
      if (auto* waiting = std::get_if<MergeSequenceState::WaitingForUpstream>(&s.value)) {
        waiting->consumer.resume(MergeOutcome{});
      }
      s.value = MergeSequenceState::Done{};
    });
  }

  // What next() can return without waiting, if anything.
  std::optional<MergeOutcome> takeReadyLocked(MergeSequenceState& s) {
    if (std::holds_alternative<MergeSequenceState::WaitingForUpstream>(s.value)) {
      fatalError("Async throttle sequence has two concurrent listeners?!");
    }
    if (std::holds_alternative<MergeSequenceState::Done>(s.value)) return MergeOutcome{};
    if (auto* pending = std::get_if<MergeSequenceState::HasPendingEvent>(&s.value)) {
      MergeOutcome outcome{pending->failure == nullptr, std::move(pending->failure)};
      s.value = MergeSequenceState::Idle{};
      return outcome;
    }
    return std::nullopt;
  }
};

// Ends the sequence of `state` when destroyed.
struct EndSequenceOnExit {
  explicit EndSequenceOnExit(std::shared_ptr<IteratorState> s) : state(std::move(s)) {}
  EndSequenceOnExit(const EndSequenceOnExit&) = delete;
  EndSequenceOnExit& operator=(const EndSequenceOnExit&) = delete;
  ~EndSequenceOnExit() { state->end(); }
  std::shared_ptr<IteratorState> state;
};

}  // namespace detail

template <typename Upstream>
class MergeItemSequence {
 public:
  explicit MergeItemSequence(Upstream inner) : inner_(std::move(inner)) {}

  // The consumer's side. Move-only; dropping it cancels the poll task. A moved-from iterator
  // owns nothing: dropping or assigning over it cancels nothing, and it must not call next().
  class Iterator {
   public:
    // Moving a std::optional leaves the source engaged (with an empty handle), so the source is
    // disengaged explicitly.
    Iterator(Iterator&& other) noexcept
        : state_(std::move(other.state_)), pollTask_(std::exchange(other.pollTask_, std::nullopt)) {}
    Iterator& operator=(Iterator&& other) noexcept {
      if (this != &other) {
        if (pollTask_) pollTask_->cancel();
        state_ = std::move(other.state_);
        pollTask_ = std::exchange(other.pollTask_, std::nullopt);
      }
      return *this;
    }
    Iterator(const Iterator&) = delete;
    Iterator& operator=(const Iterator&) = delete;
    ~Iterator() {
      if (pollTask_) pollTask_->cancel();
    }

    // True for a signal: at least one upstream element arrived since the previous next(). False
    // at the end of the sequence, and from then on every time. Throws the upstream's failure
    // if the consumer is waiting here when it happens (otherwise the sequence just ends). When
    // the calling task is cancelled (now or while waiting), the poll task is cancelled and the
    // sequence ends.
    boost::asio::awaitable<bool> next() { return next(state_, *pollTask_); }

   private:
    friend class MergeItemSequence;

    Iterator(std::shared_ptr<detail::IteratorState> state, TaskHandle<void> pollTask)
        : state_(std::move(state)), pollTask_(std::move(pollTask)) {}

    static boost::asio::awaitable<bool> next(std::shared_ptr<detail::IteratorState> state,
                                             TaskHandle<void> pollTask) {
      auto cancellation = co_await boost::asio::this_coro::cancellation_state;
      if (detail::isCancelRequest(cancellation.cancelled())) {
        pollTask.cancel();
        state->end();
        co_return false;
      }
      auto ready = state->inner.withLock(
          [&](detail::MergeSequenceState& s) { return state->takeReadyLocked(s); });
      if (!ready) {
        // Named, not a temporary: see the note on initiations in resumption.h.
        auto suspend = [state, pollTask](auto handler) {
          auto slot = boost::asio::get_associated_cancellation_slot(handler);
          if (slot.is_connected()) {
            slot.assign([state, pollTask](boost::asio::cancellation_type type) {
              if (!detail::isCancelRequest(type)) return;
              pollTask.cancel();
              state->end();
            });
          }
          detail::Resumption<detail::MergeOutcome> consumer(std::move(handler));
          state->inner.withLock([&](detail::MergeSequenceState& s) {
            if (auto now = state->takeReadyLocked(s)) {
              consumer.resume(std::move(*now));
            } else {
              s.value = detail::MergeSequenceState::WaitingForUpstream{std::move(consumer)};
            }
          });
        };
        ready = co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                                     void(detail::MergeOutcome)>(
            std::move(suspend), boost::asio::use_awaitable);
      }
      if (ready->failure) std::rethrow_exception(ready->failure);
      co_return ready->signal;
    }

    std::shared_ptr<detail::IteratorState> state_;
    std::optional<TaskHandle<void>> pollTask_;
  };

  // Starts the poll task on `executor`, moving the upstream into it. Call once.
  Iterator makeIterator(const boost::asio::any_io_executor& executor) && {
    auto state = std::make_shared<detail::IteratorState>();
    auto pollTask = spawnTask(executor, poll(state, std::move(inner_)));
    return Iterator(std::move(state), std::move(pollTask));
  }

 private:
  static boost::asio::awaitable<void> poll(std::shared_ptr<detail::IteratorState> state,
                                           Upstream upstream) {
    // The sequence also ends when this frame is destroyed unfinished (its execution context
    // shut down while it waited): a consumer parked in next() would otherwise stay parked on a
    // state that only its own frame still owns, and both would leak.
    detail::EndSequenceOnExit endOnExit{state};
    std::exception_ptr failure;
    try {
      for (;;) {
        auto element = co_await upstream.next();
        if (!element) break;
        state->upstreamElement();
      }
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) state->upstreamFailed(std::move(failure));
    state->end();
  }

  Upstream inner_;
};

}  // namespace dz::engine
