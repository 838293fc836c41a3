/*
 * Two guards work together: the mutex in state_ covers short reads and writes of the flags, and
 * gate_, a semaphore with one token, is held across whole coroutines so that they take turns. The
 * mutex is never held over a co_await.
 */
#include "engine/db/database_initialization.h"

#include <utility>
#include <vector>

#include "engine/db/pool_opener.h"

namespace dz::engine {

DatabaseInitializationAction::DatabaseInitializationAction() : gate_(std::vector<int>{0}) {}

bool DatabaseInitializationAction::checkState() {
  return state_.withLock([](State& state) {
    if (state.closed) throwClosedDatabase();
    return state.isInitialized;
  });
}

boost::asio::awaitable<void> DatabaseInitializationAction::initializeIfNeeded(
    const Initialize& initialize) {
  if (checkState()) co_return;
  auto gate = co_await gate_.acquire(1);
  // Another caller may have initialised or closed the database while this one waited for the
  // token, so the state is checked again.
  if (checkState()) co_return;
  // A throw here skips the update below, so isInitialized stays false, and leaving the scope gives
  // the token back.
  std::string version = co_await initialize();
  state_.withLock([&](State& state) {
    state.darireruVersion = std::move(version);
    state.isInitialized = true;
  });
}

boost::asio::awaitable<void> DatabaseInitializationAction::exclusive(
    const std::function<boost::asio::awaitable<void>()>& body) {
  auto gate = co_await gate_.acquire(1);
  checkState();
  co_await body();
}

boost::asio::awaitable<bool> DatabaseInitializationAction::markClosed() {
  auto gate = co_await gate_.acquire(1);
  // exchange() returns the old flag: the first close finds false and returns true, and a second
  // one finds true and returns false.
  co_return state_.withLock([](State& state) { return !std::exchange(state.closed, true); });
}

bool DatabaseInitializationAction::isClosed() {
  return state_.withLock([](State& state) { return state.closed; });
}

std::optional<std::string> DatabaseInitializationAction::darireruVersion() {
  return state_.withLock([](State& state) { return state.darireruVersion; });
}

}  // namespace dz::engine
