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

// co_spawn hands results over through a default-made value; these carry a result type without
// a default constructor through std::optional.
template <typename T>
boost::asio::awaitable<std::optional<T>> optionalResult(boost::asio::awaitable<T> work) {
  co_return co_await std::move(work);
}
template <typename T>
boost::asio::awaitable<T> unwrapResult(boost::asio::awaitable<std::optional<T>> work) {
  std::optional<T> result = co_await std::move(work);
  co_return std::move(*result);
}

}  // namespace detail

// Runs `work` on `strand` and returns its result (or rethrows its error) to the caller.
template <typename T>
boost::asio::awaitable<T> onActor(const ActorStrand& strand, boost::asio::awaitable<T> work) {
  if constexpr (std::is_void_v<T> || std::is_default_constructible_v<T>) {
    return boost::asio::co_spawn(strand, std::move(work), detail::shielded());
  } else {
    return detail::unwrapResult(
        boost::asio::co_spawn(strand, detail::optionalResult(std::move(work)), detail::shielded()));
  }
}

}  // namespace dz::engine
