// Ending the state's own tasks: the slots in the order they are ended, and endTasks.
#include <array>
#include <vector>

#include "state/app_state.h"

namespace dz::state {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

using Slot = AppTaskSlots::TaskSlot AppTaskSlots::*;

// Every slot, producers first: the sync-status watch schedules retries and the retry starts
// sync runs, so neither may outlive what it starts; the table watches start nothing.
constexpr std::array<Slot, 16> kSlotsInEndingOrder = {
    &AppTaskSlots::syncStatusTask,   &AppTaskSlots::crudQueueTask,
    &AppTaskSlots::autoRetryTask,    &AppTaskSlots::autoSyncTask,
    &AppTaskSlots::manualSyncTask,   &AppTaskSlots::catalogSyncTask,
    &AppTaskSlots::locationSyncTask, &AppTaskSlots::inventoryCacheSyncTask,
    &AppTaskSlots::lotSyncTask,      &AppTaskSlots::categorySyncTask,
    &AppTaskSlots::tierSyncTask,     &AppTaskSlots::routeSyncTask,
    &AppTaskSlots::settingsSyncTask, &AppTaskSlots::customerSyncTask,
    &AppTaskSlots::orderSyncTask,    &AppTaskSlots::paymentSyncTask,
};
// The struct holds nothing but slots, so its size counts them: a slot added to it without a
// place in the list above stops the build here.
static_assert(sizeof(AppTaskSlots) == kSlotsInEndingOrder.size() * sizeof(AppTaskSlots::TaskSlot),
              "every task slot of AppTaskSlots must be in kSlotsInEndingOrder");

awaitable<void> joinEach(const std::vector<engine::TaskHandle<void>>& tasks) {
  for (const auto& task : tasks) {
    try {
      co_await task.join();
    } catch (...) {
      // Cancelled or failed: either way it has finished.
    }
  }
}

}  // namespace

awaitable<void> AppState::endTasks() {
  // Held for the whole operation: a caller may release its own reference meanwhile.
  const auto self = shared_from_this();
  // Reachability would start a sync run of its own.
  netCancellable.disconnect();
  // The start-up starts the table watches and reachability: let it finish first (and a start
  // launched again meanwhile).
  while (startUp_) {
    const std::vector<engine::TaskHandle<void>> startUp{*startUp_};
    startUp_.reset();
    co_await joinEach(startUp);
  }
  netCancellable.disconnect();
  // Tasks that end may start others (a sync run schedules a retry, a placed order's write
  // restarts the lot watch): end rounds until one finds nothing left.
  for (;;) {
    std::vector<engine::TaskHandle<void>> ending;
    for (const Slot slot : kSlotsInEndingOrder) {
      TaskSlot& held = this->*slot;
      if (!held) continue;
      held->cancel();
      ending.push_back(*held);
      held.reset();
    }
    for (auto& [customerId, chain] : cartWriteChains) {
      chain.cancel();
      ending.push_back(chain);
    }
    cartWriteChains.clear();
    queuedCartSaves.clear();
    // A cancelled retry leaves its entry to whoever cancelled it.
    for (const auto& [productId, retry] : productImageBackoffTasks) {
      retry.cancel();
      ending.push_back(retry);
    }
    productImageBackoffTasks.clear();
    if (ending.empty()) co_return;
    co_await joinEach(ending);
  }
}

}  // namespace dz::state
