#pragma once
// TaskHandle<T>: a running coroutine that its owner can cancel and await.
//
// spawnTask starts the coroutine on its own strand over the given executor, so the task never
// runs on two threads at once even on a thread pool. Cancellation is cooperative and sticky (see
// cancellation.h): cancel() marks the task cancelled for good; waits inside the task (sleep,
// semaphore acquire, stream next) end with cancellation, throwIfCancelled() throws, and
// blocking work that is already running finishes normally. Dropping every handle neither
// cancels nor stops the task.
//
// Thread-safe: a handle may be copied, cancelled and joined from any thread or task.
#include "engine/async/cancellation.h"
#include "engine/async/mutex.h"
#include "engine/async/resumption.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <atomic>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace dz::engine {

template <typename T>
class TaskHandle;

template <typename T>
TaskHandle<T> spawnTask(const boost::asio::any_io_executor& executor,
                        boost::asio::awaitable<T> body);

namespace detail {

// What the task produced: nothing yet, its value, or the exception it ended with.
template <typename T>
struct TaskOutcome {
  using type = std::variant<std::monostate, T, std::exception_ptr>;
};
template <>
struct TaskOutcome<void> {
  struct Done {};
  using type = std::variant<std::monostate, Done, std::exception_ptr>;
};

template <typename T>
struct TaskState {
  explicit TaskState(const boost::asio::any_io_executor& executor)
      : strand(boost::asio::make_strand(executor)) {}

  struct Completion {
    typename TaskOutcome<T>::type outcome;
    std::vector<Resumption<>> joiners;
  };

  boost::asio::strand<boost::asio::any_io_executor> strand;
  // Bound to the coroutine; emitted only on the strand, as Asio requires.
  boost::asio::cancellation_signal signal;
  std::atomic<bool> cancelRequested{false};
  Mutex<Completion> completion;

  void complete(typename TaskOutcome<T>::type outcome) {
    completion.withLock([&](Completion& c) {
      c.outcome = std::move(outcome);
      for (auto& joiner : c.joiners) joiner.resume();
      c.joiners.clear();
    });
  }
};

}  // namespace detail

template <typename T = void>
class TaskHandle {
  static_assert(std::is_void_v<T> || std::is_copy_constructible_v<T>,
                "join() hands the task's value to every caller, so it must be copyable");

 public:
  // Requests cancellation. Returns at once; the task sees it when it next runs on its strand.
  // Repeated calls do nothing more.
  void cancel() const {
    if (state_->cancelRequested.exchange(true)) return;
    boost::asio::post(state_->strand, [state = state_] {
      detail::requestTermination(state->signal);
      // The coroutine's own cancellation handler, which lives in `signal`, may pass the request
      // on through a later turn of the strand (it does on an executor that never runs work
      // inline, such as the Qt main executor); keep the signal until that turn has run, even
      // when the task ends and its last handle goes meanwhile.
      boost::asio::post(state->strand, [keep = state] {});
    });
  }

  // True once cancel() has been called on any handle of this task.
  bool isCancelled() const { return state_->cancelRequested.load(); }

  // Waits until the task has finished and returns its value, or rethrows the exception it
  // ended with (CancellationError when it gave up after a cancel). Any number of callers may
  // join, before or after the task finished. The wait itself is not ended by the joining
  // task's own cancellation: awaiting a task shields the work it does.
  boost::asio::awaitable<T> join() const {
    auto state = state_;
    const bool done = state->completion.withLock(
        [](auto& c) { return c.outcome.index() != 0; });
    if (!done) {
      // Named, not a temporary: see the note on initiations in resumption.h.
      auto suspend = [state](auto handler) {
        state->completion.withLock([&](auto& c) {
          detail::Resumption<> joiner(std::move(handler));
          if (c.outcome.index() != 0) {
            joiner.resume();
          } else {
            c.joiners.push_back(std::move(joiner));
          }
        });
      };
      co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>, void()>(
          std::move(suspend), boost::asio::use_awaitable);
    }
    auto outcome = state->completion.withLock([](auto& c) { return c.outcome; });
    if (auto* error = std::get_if<std::exception_ptr>(&outcome)) std::rethrow_exception(*error);
    if constexpr (!std::is_void_v<T>) co_return std::get<1>(std::move(outcome));
  }

 private:
  friend TaskHandle<T> spawnTask<T>(const boost::asio::any_io_executor&,
                                    boost::asio::awaitable<T>);

  explicit TaskHandle(std::shared_ptr<detail::TaskState<T>> state) : state_(std::move(state)) {}

  static boost::asio::awaitable<void> run(std::shared_ptr<detail::TaskState<T>> state,
                                          boost::asio::awaitable<T> body) {
    // Cancellation is delivered to the waits that support it instead of failing every co_await.
    co_await boost::asio::this_coro::throw_if_cancelled(false);
    typename detail::TaskOutcome<T>::type outcome;
    try {
      if constexpr (std::is_void_v<T>) {
        co_await std::move(body);
        outcome.template emplace<1>();
      } else {
        outcome.template emplace<1>(co_await std::move(body));
      }
    } catch (...) {
      outcome.template emplace<2>(std::current_exception());
    }
    state->complete(std::move(outcome));
  }

  std::shared_ptr<detail::TaskState<T>> state_;
};

// Starts `body` on a new strand over `executor` and returns its handle.
template <typename T>
TaskHandle<T> spawnTask(const boost::asio::any_io_executor& executor,
                        boost::asio::awaitable<T> body) {
  auto state = std::make_shared<detail::TaskState<T>>(executor);
  boost::asio::co_spawn(
      state->strand, TaskHandle<T>::run(state, std::move(body)),
      boost::asio::bind_cancellation_slot(state->signal.slot(), [state](std::exception_ptr) {
        // The coroutine's frames may still refer to the signal until this handler returns, so
        // the last reference to it is dropped on the strand afterwards.
        boost::asio::post(state->strand, [keep = state] {});
      }));
  return TaskHandle<T>(std::move(state));
}

// Starts the coroutine that `make()` returns; `make` (a lambda with captures, say) is kept alive
// until the task has finished.
template <typename MakeBody>
  requires std::is_invocable_v<MakeBody&>
auto spawnTask(const boost::asio::any_io_executor& executor, MakeBody make) {
  using Body = std::invoke_result_t<MakeBody&>;
  using Result = typename Body::value_type;
  return spawnTask<Result>(
      executor, [](MakeBody m) -> boost::asio::awaitable<Result> {
        co_return co_await m();
      }(std::move(make)));
}

}  // namespace dz::engine
