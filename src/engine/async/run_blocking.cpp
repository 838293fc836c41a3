/*
 * Counts, for each execution context, the blocking callbacks still in flight from it, runs them on
 * one shared pool, and holds up the context's shutdown until the count is zero.
 */
#include "engine/async/run_blocking.h"

#include <boost/asio/execution/context.hpp>
#include <boost/asio/query.hpp>
#include <boost/asio/thread_pool.hpp>

namespace dz::engine {

namespace detail {

BlockingWorkTracker::BlockingWorkTracker(boost::asio::execution_context& context)
    : boost::asio::execution_context::service(context) {}

BlockingWorkTracker& BlockingWorkTracker::of(const boost::asio::any_io_executor& executor) {
  return boost::asio::use_service<BlockingWorkTracker>(
      boost::asio::query(executor, boost::asio::execution::context));
}

void BlockingWorkTracker::begin() {
  std::lock_guard<std::mutex> guard(lock_);
  ++inFlight_;
}

void BlockingWorkTracker::end() {
  std::lock_guard<std::mutex> guard(lock_);
  // Notifying under the lock keeps shutdown() from returning, and the tracker from being
  // destroyed, while idle_ is still in use here.
  if (--inFlight_ == 0) idle_.notify_all();
}

void BlockingWorkTracker::shutdown() {
  std::unique_lock<std::mutex> guard(lock_);
  idle_.wait(guard, [this] { return inFlight_ == 0; });
}

}  // namespace detail

boost::asio::any_io_executor blockingExecutor() {
  static boost::asio::thread_pool pool(8);
  return pool.get_executor();
}

}  // namespace dz::engine
