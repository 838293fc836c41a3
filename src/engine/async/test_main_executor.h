#pragma once
// TestMainExecutor: the main executor of tests, an io_context driven by the test's own thread.
//
// Not thread-safe: use it from the thread that created it. Work may be posted to executor()
// from any thread.
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/io_context.hpp>

#include <cstddef>
#include <optional>
#include <type_traits>
#include <utility>

namespace dz::engine {

class TestMainExecutor {
 public:
  TestMainExecutor() = default;
  TestMainExecutor(const TestMainExecutor&) = delete;
  TestMainExecutor& operator=(const TestMainExecutor&) = delete;

  boost::asio::any_io_executor executor() { return io_.get_executor(); }

  // Runs handlers on this thread until every handler that is ready has run (including those
  // the run makes ready); never waits. Returns how many ran.
  std::size_t poll();

  // Starts `task` and runs handlers on this thread, waiting when none is ready, until the task
  // has finished. Returns its value or rethrows its exception. Other work may remain queued.
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    using Value = std::conditional_t<std::is_void_v<T>, bool, T>;
    std::optional<Value> value;
    runToEnd(wrap<T>(std::move(task), value));
    if constexpr (!std::is_void_v<T>) return std::move(*value);
  }

 private:
  // run() for a task without a value. Not a template, so that the spawning machinery is
  // compiled once here rather than once per value type in every test.
  void runToEnd(boost::asio::awaitable<void> task);

  template <typename T, typename Value>
  static boost::asio::awaitable<void> wrap(boost::asio::awaitable<T> task,
                                           std::optional<Value>& value) {
    if constexpr (std::is_void_v<T>) {
      co_await std::move(task);
    } else {
      value.emplace(co_await std::move(task));
    }
  }

  boost::asio::io_context io_;
};

// Runs `task` to its end on a fresh TestMainExecutor driven by the calling thread.
template <typename T>
T runOnTestExecutor(boost::asio::awaitable<T> task) {
  TestMainExecutor main;
  return main.run(std::move(task));
}

}  // namespace dz::engine
