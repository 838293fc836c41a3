#pragma once
// AsyncMutex<T>: a value owned by an actor. Reading and replacing it run on the actor's own
// strand, one caller at a time; callers suspend until it is their turn and resume on their own
// executor.
//
// Thread-safe: read and replace may be awaited from any task. The AsyncMutex must outlive the
// operations awaited on it. T must be copyable and default-constructible.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <utility>

namespace dz::engine {

template <typename T>
class AsyncMutex {
 public:
  // The actor runs on a strand over `executor`.
  AsyncMutex(const boost::asio::any_io_executor& executor, T initial)
      : strand_(boost::asio::make_strand(executor)), inner_(std::move(initial)) {}

  AsyncMutex(const AsyncMutex&) = delete;
  AsyncMutex& operator=(const AsyncMutex&) = delete;

  // A copy of the value.
  boost::asio::awaitable<T> read() {
    return boost::asio::co_spawn(
        strand_, [this]() -> boost::asio::awaitable<T> { co_return inner_; },
        boost::asio::use_awaitable);
  }

  // Replaces the value.
  boost::asio::awaitable<void> replace(T value) {
    return boost::asio::co_spawn(
        strand_,
        [this, value = std::move(value)]() mutable -> boost::asio::awaitable<void> {
          inner_ = std::move(value);
          co_return;
        },
        boost::asio::use_awaitable);
  }

 private:
  boost::asio::strand<boost::asio::any_io_executor> strand_;
  T inner_;
};

}  // namespace dz::engine
