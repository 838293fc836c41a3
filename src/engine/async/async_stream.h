#pragma once
// AsyncStream<T>: an unbounded stream of elements from one or more producers to one consumer.
//
// make() returns the consumer end (the AsyncStream, move-only) and the producer end (a
// Continuation, copyable). Producers yield elements, which are buffered without limit until
// the consumer takes them with next(), and finish the stream, optionally with an error.
//
// The stream terminates once: when a producer finishes it, when the last copy of its
// Continuation is dropped (which finishes it), when the consumer's task is cancelled in or
// before next(), or when the consumer drops the AsyncStream. At that moment the termination
// hook, if set, runs exactly once on the thread that caused the termination, with no lock held.
// After a consumer-side termination, buffered elements are dropped and yields are refused.
//
// Thread-safe: producers may yield and finish from any thread while the consumer awaits next().
// Only one next() may be pending at a time; a second concurrent one stops the program.
#include "engine/async/cancellation.h"
#include "engine/async/fatal_error.h"
#include "engine/async/resumption.h"

#include <boost/asio/associated_cancellation_slot.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace dz::engine {

// What a yield did with its element.
enum class YieldResult {
  enqueued,    // buffered for, or handed to, the consumer
  terminated,  // dropped: the stream had already finished or terminated
};

template <typename T>
class AsyncStream {
  struct State;

 public:
  // The producer end. Copies share one stream; dropping the last copy finishes it.
  class Continuation {
   public:
    // Hands `element` to the consumer, buffering it while the consumer is busy.
    YieldResult yield(T element) const { return link_->state->yield(std::move(element)); }

    // Ends the stream: the consumer gets the buffered elements, then the end of the stream (or
    // `error`, thrown once by next(), then the end). Later calls do nothing.
    void finish(std::exception_ptr error = nullptr) const { link_->state->finish(std::move(error)); }

    // Sets the hook that runs when the stream terminates. If it has already terminated, the
    // hook runs at once, on the calling thread.
    void setOnTermination(std::function<void()> hook) const {
      link_->state->setOnTermination(std::move(hook));
    }

   private:
    friend class AsyncStream;
    // Finishes the stream when the last producer copy goes away.
    struct Link {
      explicit Link(std::shared_ptr<State> s) : state(std::move(s)) {}
      ~Link() { state->finish(nullptr); }
      Link(const Link&) = delete;
      Link& operator=(const Link&) = delete;
      std::shared_ptr<State> state;
    };
    explicit Continuation(std::shared_ptr<State> state)
        : link_(std::make_shared<Link>(std::move(state))) {}
    std::shared_ptr<Link> link_;
  };

  // A new, empty stream and its producer end.
  static std::pair<AsyncStream, Continuation> make() {
    auto state = std::make_shared<State>();
    return {AsyncStream(state), Continuation(state)};
  }

  AsyncStream(AsyncStream&&) noexcept = default;
  AsyncStream& operator=(AsyncStream&& other) noexcept {
    if (this != &other) {
      if (state_) state_->terminate();
      state_ = std::move(other.state_);
    }
    return *this;
  }
  AsyncStream(const AsyncStream&) = delete;
  AsyncStream& operator=(const AsyncStream&) = delete;

  // Dropping the consumer end terminates the stream.
  ~AsyncStream() {
    if (state_) state_->terminate();
  }

  // The next element, waiting for one if none is buffered; std::nullopt at the end of the
  // stream. Rethrows the error the stream was finished with, once, after the buffered elements.
  // When the calling task is cancelled (now or while waiting) the stream terminates and this
  // returns std::nullopt. Must not be called on a moved-from stream.
  boost::asio::awaitable<std::optional<T>> next() {
    auto state = state_;
    auto cancellation = co_await boost::asio::this_coro::cancellation_state;
    if (detail::isCancelRequest(cancellation.cancelled())) {
      state->terminate();
      co_return std::nullopt;
    }
    if (auto ready = state->takeReady()) co_return state->deliver(std::move(*ready));

    // Named, not a temporary: see the note on initiations in resumption.h.
    auto suspend = [state](auto handler) {
      auto slot = boost::asio::get_associated_cancellation_slot(handler);
      if (slot.is_connected()) {
        slot.assign([state](boost::asio::cancellation_type type) {
          if (detail::isCancelRequest(type)) state->terminate();
        });
      }
      state->park(Waiter(std::move(handler)));
    };
    auto outcome = co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                                        void(Outcome)>(std::move(suspend),
                                                                       boost::asio::use_awaitable);
    co_return state->deliver(std::move(outcome));
  }

 private:
  // An element, the end of the stream, or the error the stream was finished with.
  struct Outcome {
    std::optional<T> element;
    std::exception_ptr error;
  };
  using Waiter = detail::Resumption<Outcome>;

  struct State {
    std::mutex lock;
    std::deque<T> buffer;
    bool terminated = false;  // finished by a producer or ended by the consumer
    std::exception_ptr error; // delivered once, after the buffer
    Waiter waiter;
    std::function<void()> onTermination;

    // Waiters are resumed after the lock is released: resuming may run destructors inline (an
    // executor that is shutting down drops the handler, and with it the waiting coroutine's
    // frame), and those may end this very stream again.
    YieldResult yield(T element) {
      Waiter resumed;
      {
        std::lock_guard<std::mutex> guard(lock);
        if (terminated) return YieldResult::terminated;
        if (waiter) {
          resumed = std::move(waiter);
        } else {
          buffer.push_back(std::move(element));
          return YieldResult::enqueued;
        }
      }
      resumed.resume(Outcome{std::move(element), nullptr});
      return YieldResult::enqueued;
    }

    void finish(std::exception_ptr finishError) {
      std::function<void()> hook;
      Waiter resumed;
      {
        std::lock_guard<std::mutex> guard(lock);
        if (terminated) return;
        terminated = true;
        if (waiter) {
          // A waiting consumer implies an empty buffer.
          resumed = std::move(waiter);
        } else {
          error = std::move(finishError);
        }
        hook = std::move(onTermination);
      }
      if (resumed) resumed.resume(Outcome{std::nullopt, std::move(finishError)});
      if (hook) hook();
    }

    // Ends the stream from the consumer's side: cancellation or drop.
    void terminate() {
      std::function<void()> hook;
      std::deque<T> dropped;
      Waiter resumed;
      {
        std::lock_guard<std::mutex> guard(lock);
        resumed = std::move(waiter);
        dropped.swap(buffer);
        error = nullptr;
        if (!terminated) {
          terminated = true;
          hook = std::move(onTermination);
        }
      }
      if (resumed) resumed.resume(Outcome{});
      if (hook) hook();
    }

    void setOnTermination(std::function<void()> hook) {
      {
        std::lock_guard<std::mutex> guard(lock);
        if (!terminated) {
          onTermination = std::move(hook);
          return;
        }
      }
      if (hook) hook();
    }

    // What next() can return without waiting, if anything.
    std::optional<Outcome> takeReady() {
      std::lock_guard<std::mutex> guard(lock);
      return takeReadyLocked();
    }

    std::optional<Outcome> takeReadyLocked() {
      if (waiter) fatalError("AsyncStream has two concurrent consumers");
      if (!buffer.empty()) {
        Outcome outcome{std::move(buffer.front()), nullptr};
        buffer.pop_front();
        return outcome;
      }
      if (terminated) return Outcome{std::nullopt, std::exchange(error, nullptr)};
      return std::nullopt;
    }

    // Parks the consumer, or resumes it at once if something arrived in the meantime.
    void park(Waiter w) {
      std::lock_guard<std::mutex> guard(lock);
      if (auto ready = takeReadyLocked()) {
        w.resume(std::move(*ready));
      } else {
        waiter = std::move(w);
      }
    }

    static std::optional<T> deliver(Outcome outcome) {
      if (outcome.error) std::rethrow_exception(outcome.error);
      return std::move(outcome.element);
    }
  };

  explicit AsyncStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

  std::shared_ptr<State> state_;
};

}  // namespace dz::engine
