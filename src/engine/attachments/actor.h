#pragma once
// The calling convention of the attachment actors: every operation runs on the actor's own
// strand, one at a time between suspensions, and is awaited by the caller, who resumes on its
// own executor.
//
// Operations are shielded from the caller's cancellation: once started they run to their end,
// so a transaction or a transfer is never abandoned halfway. Cancellation is checked only
// where an actor's background loop checks it itself.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace dz::engine {

using ActorStrand = boost::asio::strand<boost::asio::any_io_executor>;

namespace detail {

// Awaits the spawned work without passing the caller's cancellation on to it.
inline auto shielded() {
  return boost::asio::bind_cancellation_slot(boost::asio::cancellation_slot(),
                                             boost::asio::use_awaitable);
}

// What the work of an actor call produced: its value or its error. Handed to the caller by
// value, so that the actor's thread keeps no reference to the error once the caller has it.
template <typename T>
struct ActorOutcome {
  std::optional<T> value;
  std::exception_ptr error;
};
template <>
struct ActorOutcome<void> {
  std::exception_ptr error;
};

template <typename T>
boost::asio::awaitable<ActorOutcome<T>> captureOutcome(boost::asio::awaitable<T> work) {
  ActorOutcome<T> outcome;
  try {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(work);
    } else {
      outcome.value.emplace(co_await std::move(work));
    }
  } catch (...) {
    outcome.error = std::current_exception();
  }
  co_return outcome;
}

}  // namespace detail

// Runs `work` on `strand` and returns its result (or rethrows its error) to the caller. The
// strand is kept by value: the actors return this awaitable unstarted, and it may start after
// the strand object it was made from has changed or gone.
template <typename T>
boost::asio::awaitable<T> onActor(ActorStrand strand, boost::asio::awaitable<T> work) {
  detail::ActorOutcome<T> outcome = co_await boost::asio::co_spawn(
      strand, detail::captureOutcome(std::move(work)), detail::shielded());
  if (outcome.error) std::rethrow_exception(std::move(outcome.error));
  if constexpr (!std::is_void_v<T>) co_return std::move(*outcome.value);
}

}  // namespace dz::engine
