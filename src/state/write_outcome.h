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

// Sets queueCount from the store's upload queue. A failed read keeps the old value; with
// `renotifyOnFailure` it is assigned again all the same, so observers hear of the write.
boost::asio::awaitable<void> refreshQueueCountAfterWrite(AppState& state, bool renotifyOnFailure);

}  // namespace dz::state
