#include "engine/async/test_main_executor.h"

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
  while (!done) io_.run_one();
  if (error) std::rethrow_exception(error);
}

}  // namespace dz::engine
