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
  // A thread that gave back the context's last unit of work before the guard above existed
  // (a pool thread releasing its hold after handing over a result) stops the context a moment
  // later, so a stop may still arrive while the guard holds work: the context is restarted and
  // the run goes on. Only a context that is out of work with the guard held, its count of
  // outstanding work unbalanced, ends the run: poll() stops such a context again at once, and
  // looping on would spin forever.
  while (!done) {
    if (io_.run_one() != 0 || done) continue;
    io_.restart();
    if (io_.poll() == 0 && io_.stopped() && !done) {
      throw std::logic_error("the test executor stopped before its task finished");
    }
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace dz::engine
