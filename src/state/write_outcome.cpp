/*
 * Runs store writes and turns their failures into values, while cancellation still travels as an
 * exception so that a cancelled task unwinds.
 */
#include "state/write_outcome.h"

#include "engine/async/cancellation.h"
#include "state/app_state.h"

namespace dz::state {

boost::asio::awaitable<std::exception_ptr> tryWrite(boost::asio::awaitable<void> write) {
  try {
    co_await std::move(write);
  } catch (...) {
    auto failure = std::current_exception();
    if (engine::isCancellation(failure)) throw;
    co_return failure;
  }
  co_return nullptr;
}

// True when the write succeeded. The error itself is dropped; tryWrite returns it.
boost::asio::awaitable<bool> commitWrite(boost::asio::awaitable<void> write) {
  const auto failure = co_await tryWrite(std::move(write));
  co_return failure == nullptr;
}

boost::asio::awaitable<void> refreshQueueCountAfterWrite(AppState& state, bool renotifyOnFailure) {
  std::optional<std::int64_t> count;
  try {
    count = co_await state.store->pendingUploadCount();
  } catch (...) {
    if (engine::isCancellation(std::current_exception())) throw;
    // The store has logged it; the count stays as it was.
  }
  if (count) {
    state.queueCount.set(*count);
  } else if (renotifyOnFailure) {
    // Sets the value it already has, so the number shown stays the same.
    state.queueCount.set(state.queueCount.get());
  }
}

}  // namespace dz::state
