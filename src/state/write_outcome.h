#pragma once
// The common course of the app state's write actions: run one store write, learn whether it
// committed, then read the number of changes waiting for upload. Main executor only.
#include <exception>

#include <boost/asio/awaitable.hpp>

namespace dz::state {

class AppState;

// Awaits the write; its failure, or null when it committed. A cancellation is passed on.
boost::asio::awaitable<std::exception_ptr> tryWrite(boost::asio::awaitable<void> write);

// True when the write committed.
boost::asio::awaitable<bool> commitWrite(boost::asio::awaitable<void> write);

// Sets queueCount from the store's upload queue. After a failed read the old value is assigned
// again, so that observers still hear of the write.
boost::asio::awaitable<void> refreshQueueCountOrRenotify(AppState& state);

}  // namespace dz::state
