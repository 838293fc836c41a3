#include "engine/async/test_main_executor.h"

#include <stdexcept>

#include <exception>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>

namespace dz::engine {

std::size_t TestMainExecutor::poll() {
  std::size_t count = 0;
  for (;;) {
    if (io_.stopped()) io_.restart();
    const std::size_t ran = io_.poll();
    if (ran == 0) return count;
    count += ran;
  }
}

void TestMainExecutor::runToEnd(boost::asio::awaitable<void> task) {
  std::exception_ptr error;
  bool done = false;
  boost::asio::co_spawn(io_, std::move(task), [&](std::exception_ptr e) {
    error = e;
    done = true;
  });
  auto guard = boost::asio::make_work_guard(io_);
  if (io_.stopped()) io_.restart();
  while (!done) {
    // run_one() returns 0 only when the context has stopped. With the guard above nothing but
    // an unbalanced count of outstanding work stops it; looping on would spin forever.
    if (io_.run_one() == 0 && !done) {
      throw std::logic_error("the test executor stopped before its task finished");
    }
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace dz::engine
