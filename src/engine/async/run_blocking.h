#pragma once
// runBlocking: runs synchronous, blocking work (SQLite calls) off the task threads.
//
// The callback runs on a process-wide pool reserved for blocking work, from start to end on one
// thread of it. The awaiting coroutine resumes on its own executor afterwards, with the
// callback's result or the exception it threw. Cancelling the awaiting task does not interrupt
// the callback once it was handed to the pool: it always runs to its end (a transaction always
// reaches its commit or rollback), and its result is delivered. Destroying the awaiting
// coroutine's execution context (an io_context, say) waits until the callbacks started from it
// have finished and handed over their results.
#include "engine/async/resumption.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/associated_executor.hpp>
#include <boost/asio/async_result.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/execution_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace dz::engine {

namespace detail {

// Counts the blocking callbacks whose results are still on their way to coroutines of one
// execution context. The context's shutdown waits for them: the pool thread that hands over a
// result is still inside the context's posting code after the coroutine may already have
// resumed, so the context must not be destroyed before that thread is done.
class BlockingWorkTracker final : public boost::asio::execution_context::service {
 public:
  static inline boost::asio::execution_context::id id;

  explicit BlockingWorkTracker(boost::asio::execution_context& context);

  // The tracker of the context that `executor` runs on.
  static BlockingWorkTracker& of(const boost::asio::any_io_executor& executor);

  void begin();
  void end();

 private:
  void shutdown() override;

  std::mutex lock_;
  std::condition_variable idle_;
  int inFlight_ = 0;
};

}  // namespace detail

// The executor of the blocking-work pool (eight threads, enough for the one writer and four
// readers of a database plus some headroom). Anything submitted to it may block.
boost::asio::any_io_executor blockingExecutor();

// Runs `fn()` on the blocking pool and returns what it returns (or rethrows what it throws).
//
// With GCC 12, a lambda that captures by value must not be written as a temporary inside the
// co_await expression (`co_await runBlocking([p] { ... })`): the compiler destroys such a
// closure twice. Name it first (`auto work = [p] { ... }; co_await runBlocking(std::move(work));`);
// lambdas that capture only by reference are not affected.
template <typename Fn>
auto runBlocking(Fn fn) -> boost::asio::awaitable<std::invoke_result_t<Fn&>> {
  using Result = std::invoke_result_t<Fn&>;
  if constexpr (std::is_void_v<Result>) {
    co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                         void(std::exception_ptr)>(
        [&fn](auto handler) {
          auto& tracker =
              detail::BlockingWorkTracker::of(boost::asio::get_associated_executor(handler));
          tracker.begin();
          boost::asio::post(blockingExecutor(), [&fn, &tracker,
                                                 done = detail::Resumption<std::exception_ptr>(
                                                     std::move(handler))]() mutable {
            std::exception_ptr error;
            try {
              fn();
            } catch (...) {
              error = std::current_exception();
            }
            // Moved: once handed over, the awaiting coroutine owns the error alone.
            done.resume(std::move(error));
            tracker.end();
          });
        },
        boost::asio::use_awaitable);
  } else {
    auto result = co_await boost::asio::async_initiate<const boost::asio::use_awaitable_t<>,
                                                       void(std::exception_ptr,
                                                            std::optional<Result>)>(
        [&fn](auto handler) {
          auto& tracker =
              detail::BlockingWorkTracker::of(boost::asio::get_associated_executor(handler));
          tracker.begin();
          boost::asio::post(
              blockingExecutor(),
              [&fn, &tracker,
               done = detail::Resumption<std::exception_ptr, std::optional<Result>>(
                   std::move(handler))]() mutable {
                std::optional<Result> value;
                std::exception_ptr error;
                try {
                  value.emplace(fn());
                } catch (...) {
                  error = std::current_exception();
                }
                done.resume(std::move(error), std::move(value));
                tracker.end();
              });
        },
        boost::asio::use_awaitable);
    co_return std::move(*result);
  }
}

}  // namespace dz::engine
