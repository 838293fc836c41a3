#pragma once
// Cancellation of engine tasks.
//
// Cancellation is cooperative. A task is cancelled through its TaskHandle (or any Asio
// cancellation slot bound to the coroutine); the request is sticky for the whole task. It
// interrupts the task's waits (sleep, semaphore acquire, stream next) and is seen wherever the
// task checks it with throwIfCancelled() or isCurrentTaskCancelled(). It never interrupts
// blocking work that is already running.
#include <boost/asio/awaitable.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/cancellation_type.hpp>

#include <exception>

namespace dz::engine {

// The one error type the engine throws when a task gives up because it was cancelled.
class CancellationError : public std::exception {
 public:
  const char* what() const noexcept override;
};

// True when `error` is a cancellation: a CancellationError, Asio's operation_aborted (a
// boost::system::system_error, as a cancelled timer or socket reports it), or an exception that
// wraps one of those through std::nested_exception. False for a null pointer.
bool isCancellation(std::exception_ptr error) noexcept;

// True when the calling coroutine's task has been cancelled.
boost::asio::awaitable<bool> isCurrentTaskCancelled();

// Throws CancellationError when the calling coroutine's task has been cancelled.
boost::asio::awaitable<void> throwIfCancelled();

namespace detail {

// True for any kind of cancellation request delivered to a cancellation slot.
inline bool isCancelRequest(boost::asio::cancellation_type type) noexcept {
  return type != boost::asio::cancellation_type::none;
}

// Emits a terminal cancellation on `signal`. Out of line because Qt defines `emit` as a macro,
// which would break the member call in headers that Qt code includes.
void requestTermination(boost::asio::cancellation_signal& signal);

}  // namespace detail
}  // namespace dz::engine
