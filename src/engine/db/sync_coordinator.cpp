#include "engine/db/sync_coordinator.h"

namespace dz::engine {

std::optional<TaskHandle<void>> SyncCoordinator::activeSync() {
  return activeSync_.withLock([](auto& task) { return task; });
}

std::optional<TaskHandle<void>> SyncCoordinator::replaceActiveSync(
    std::optional<TaskHandle<void>> task) {
  return activeSync_.withLock(
      [&](auto& current) { return std::exchange(current, std::move(task)); });
}

boost::asio::awaitable<void> SyncCoordinator::disconnect() {
  auto task = replaceActiveSync(std::nullopt);
  if (!task) co_return;
  task->cancel();
  try {
    co_await task->join();
  } catch (...) {
    // The run task usually ends with CancellationError here; whatever it ended with belongs to
    // a sync that is over.
  }
}

}  // namespace dz::engine
