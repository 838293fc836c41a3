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
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

namespace dz::engine {

// Makes one child's body; called once, on the child's task.
using ChildTask = std::function<boost::asio::awaitable<void>()>;

// Starts each child as a task on a strand over `executor`, in order, and waits as above.
boost::asio::awaitable<void> runUntilFirstChildEnds(const boost::asio::any_io_executor& executor,
                                                    std::vector<ChildTask> children);

}  // namespace dz::engine
