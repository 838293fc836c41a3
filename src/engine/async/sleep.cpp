/*
 * Waits on a steady timer kept in the coroutine's frame and reports an aborted wait as
 * CancellationError.
 */
#include "engine/async/sleep.h"

#include "engine/async/cancellation.h"

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/system/system_error.hpp>

namespace dz::engine {

boost::asio::awaitable<void> sleep(std::chrono::steady_clock::duration duration) {
  // A cancel signal emitted earlier would not reach a timer wait started now, so the check has to
  // come first.
  co_await throwIfCancelled();
  auto executor = co_await boost::asio::this_coro::executor;
  boost::asio::steady_timer timer(executor, duration);
  auto [error] = co_await timer.async_wait(boost::asio::as_tuple(boost::asio::use_awaitable));
  if (error == boost::asio::error::operation_aborted) throw CancellationError();
  if (error) throw boost::system::system_error(error);
}

}  // namespace dz::engine
