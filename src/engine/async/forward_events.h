#pragma once
// forwardEvents: the body of a task that relays one stream into another place.
#include <boost/asio/awaitable.hpp>
#include <utility>

#include "engine/async/async_stream.h"

namespace dz::engine {

// Hands every element of `source` to `deliver`, in order, until `source` ends or the calling
// task is cancelled (which ends the subscription behind `source`).
template <typename T, typename Deliver>
boost::asio::awaitable<void> forwardEvents(AsyncStream<T> source, Deliver deliver) {
  while (auto element = co_await source.next()) deliver(std::move(*element));
}

}  // namespace dz::engine
