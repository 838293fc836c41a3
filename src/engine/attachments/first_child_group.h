#pragma once
// A group of concurrent child tasks that waits for the first one to end, as the attachment
// queue's sync job and the syncing service's sync task need:
// - the first child fails: the others are cancelled and waited for, then its error is thrown;
// - the first child ends without failing: the others are waited for and their outcomes,
//   failures included, are dropped;
// - the calling task is cancelled while it waits: every child is cancelled and waited for, then
//   CancellationError is thrown.
// No child outlives the group.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "engine/async/task_handle.h"
#include "engine/log/logger.h"

namespace dz::engine {

// Makes one child's body; called once, on the child's task.
using ChildTask = std::function<boost::asio::awaitable<void>()>;

// Starts each child as a task on a strand over `executor`, in order, and waits as above. The
// executor is taken by value: the coroutine uses it after it first suspends, when a temporary
// the caller passed would be gone.
boost::asio::awaitable<void> runUntilFirstChildEnds(boost::asio::any_io_executor executor,
                                                    std::vector<ChildTask> children);

// runUntilFirstChildEnds for a background job: a failure other than a cancellation is logged as
// an error, `failurePrefix` followed by its description, with `tag`; nothing is thrown.
boost::asio::awaitable<void> runJobLoggingFailure(boost::asio::any_io_executor executor,
                                                  std::vector<ChildTask> children,
                                                  LoggerProtocol& logger,
                                                  std::string failurePrefix, std::string tag);

// Cancels `task` if it holds one, waits until it has ended (however it ends) and empties it.
boost::asio::awaitable<void> cancelAndWait(std::optional<TaskHandle<void>>& task);

}  // namespace dz::engine
