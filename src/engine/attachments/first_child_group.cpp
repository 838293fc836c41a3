/*
 * Runs child tasks side by side and learns in which order they end from a stream of their indexes,
 * to which each child adds its own as its frame is torn down. The group takes the first index,
 * joins that task to learn its outcome, and then either cancels the others or counts their reports
 * until none is left. Errors are carried out of the handlers as exception pointers, because C++
 * does not allow co_await inside a catch block.
 */
#include "engine/attachments/first_child_group.h"

#include <cstddef>
#include <exception>
#include <optional>
#include <utility>

#include "engine/async/async_stream.h"
#include "engine/async/cancellation.h"
#include "engine/async/task_handle.h"
#include "engine/db/darireru_error.h"

namespace dz::engine {

using boost::asio::awaitable;

namespace {

using EndedStream = AsyncStream<std::size_t>;

// Reports the child's index when its frame ends, however it ends.
struct ReportEnd {
  ReportEnd(std::size_t index, EndedStream::Continuation ended)
      : index(index), ended(std::move(ended)) {}
  // Not copyable, since a second destructor would report the same index twice and upset the
  // group's count.
  ReportEnd(const ReportEnd&) = delete;
  ReportEnd& operator=(const ReportEnd&) = delete;
  ~ReportEnd() { ended.yield(index); }
  std::size_t index;
  EndedStream::Continuation ended;
};

awaitable<void> runChild(ChildTask body, std::size_t index, EndedStream::Continuation ended) {
  // Created before body() is called, so a body that throws at once is reported too. body is a
  // parameter and stays in this frame, which keeps the lambda's captures alive while its coroutine
  // runs.
  ReportEnd report(index, std::move(ended));
  co_await body();
}

awaitable<void> joinIgnoringOutcome(const TaskHandle<void>& task) {
  try {
    co_await task.join();
  } catch (...) {
    // The group reports only the first child's outcome.
  }
}

awaitable<void> cancelAndJoinAll(const std::vector<TaskHandle<void>>& tasks) {
  // All are cancelled before the first wait, so they wind down together and none keeps working
  // while an earlier one is joined.
  for (const auto& task : tasks) task.cancel();
  for (const auto& task : tasks) co_await joinIgnoringOutcome(task);
}

}  // namespace

awaitable<void> runUntilFirstChildEnds(boost::asio::any_io_executor executor,
                                       std::vector<ChildTask> children) {
  auto [ended, endedIn] = EndedStream::make();
  std::vector<TaskHandle<void>> tasks;
  tasks.reserve(children.size());
  for (std::size_t index = 0; index < children.size(); ++index) {
    // Handles are stored in index order, so tasks[i] is the child that reports i.
    tasks.push_back(spawnTask(executor, runChild(std::move(children[index]), index, endedIn)));
  }
  // Without children no index would arrive to end the wait below.
  if (tasks.empty()) co_return;

  const std::optional<std::size_t> first = co_await ended.next();
  // The stream is not finished anywhere in this function, so a missing index means that the wait
  // itself was cancelled.
  if (!first) {
    co_await cancelAndJoinAll(tasks);
    throw CancellationError();
  }
  std::exception_ptr failure;
  try {
    co_await tasks[*first].join();
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) {
    co_await cancelAndJoinAll(tasks);
    std::rethrow_exception(failure);
  }
  // One report has been used up: with three children, two more are awaited. Waiting on the stream
  // instead of on join lets a cancellation of the group show up as a missing index and be passed
  // on to the children.
  for (std::size_t remaining = tasks.size() - 1; remaining > 0; --remaining) {
    const std::optional<std::size_t> next = co_await ended.next();
    if (!next) {
      co_await cancelAndJoinAll(tasks);
      throw CancellationError();
    }
  }
  // A report is sent while the child's frame is ending, so the tasks are still joined to be sure
  // they are over.
  for (const auto& task : tasks) co_await joinIgnoringOutcome(task);
}

// logger is held by reference across the whole run, so it must outlive the job.
awaitable<void> runJobLoggingFailure(boost::asio::any_io_executor executor,
                                     std::vector<ChildTask> children, LoggerProtocol& logger,
                                     std::string failurePrefix, std::string tag) {
  std::exception_ptr failure;
  try {
    co_await runUntilFirstChildEnds(executor, std::move(children));
  } catch (...) {
    failure = std::current_exception();
  }
  // A cancelled job was stopped on purpose, so it ends without a log entry.
  if (failure && !isCancellation(failure)) {
    logger.error(failurePrefix + errorDescription(failure), tag);
  }
}

awaitable<void> cancelAndWait(std::optional<TaskHandle<void>>& task) {
  if (!task) co_return;
  // The wait uses a copy of the handle and does not depend on the optional while suspended. The
  // optional must still exist afterwards, when it is emptied.
  const TaskHandle<void> running = *task;
  running.cancel();
  co_await joinIgnoringOutcome(running);
  task.reset();
}

}  // namespace dz::engine
