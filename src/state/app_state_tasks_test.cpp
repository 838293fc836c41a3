// Ending the app state's own tasks: every slot, write chain and photo retry is idle afterwards,
// a start-up still running finishes first, tasks started while ending are ended too, and ending
// again is harmless.
#include <gtest/gtest.h>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include <string>
#include <utility>
#include <vector>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "state/testing/session_test_support.h"

namespace dz::state::testing {
namespace {

// Every task slot by name, so that a failure says which one is still busy.
std::vector<std::pair<const char*, const AppState::TaskSlot*>> slots(const AppState& s) {
  return {{"syncStatusTask", &s.syncStatusTask},
          {"crudQueueTask", &s.crudQueueTask},
          {"autoRetryTask", &s.autoRetryTask},
          {"autoSyncTask", &s.autoSyncTask},
          {"manualSyncTask", &s.manualSyncTask},
          {"catalogSyncTask", &s.catalogSyncTask},
          {"locationSyncTask", &s.locationSyncTask},
          {"inventoryCacheSyncTask", &s.inventoryCacheSyncTask},
          {"lotSyncTask", &s.lotSyncTask},
          {"categorySyncTask", &s.categorySyncTask},
          {"tierSyncTask", &s.tierSyncTask},
          {"routeSyncTask", &s.routeSyncTask},
          {"settingsSyncTask", &s.settingsSyncTask},
          {"customerSyncTask", &s.customerSyncTask},
          {"orderSyncTask", &s.orderSyncTask},
          {"paymentSyncTask", &s.paymentSyncTask}};
}

std::vector<std::string> busySlots(const AppState& s) {
  std::vector<std::string> busy;
  for (const auto& [name, slot] : slots(s)) {
    if (slot->has_value()) busy.emplace_back(name);
  }
  return busy;
}

TEST(AppStateEndTasks, EndsEveryKindOfTaskAndLeavesEverySlotIdleAlsoWhenCalledAgain) {
  AppHarness::Options options;
  options.platformBaseURL = "https://platform.test";  // never contacted: no connector is built
  AppHarness harness(options);
  AppState& state = harness.state();
  unlockRep(harness);  // the sync-status and upload-queue watches
  state.startWatchTasks();
  state.manualSync();
  state.scheduleProductImageRetry("p-1");
  bool saved = false;
  state.enqueueCartWrite("c-1", [&saved](AppState&) -> boost::asio::awaitable<void> {
    saved = true;
    co_return;
  });
  ASSERT_GE(busySlots(state).size(), 14u);
  ASSERT_FALSE(state.productImageBackoffTasks.empty());

  harness.run(state.endTasks());
  EXPECT_EQ(busySlots(state), std::vector<std::string>{});
  EXPECT_TRUE(state.cartWriteChains.empty());
  EXPECT_TRUE(state.productImageBackoffTasks.empty());
  EXPECT_TRUE(saved) << "a queued cart save still reaches the store";
  // Ending ends tasks only: the session stays as it was.
  EXPECT_EQ(state.currentAgentId.get(), std::optional<std::string>(kRepId));

  // Again, and twice at once: nothing is left to end, and nothing fails.
  int ended = 0;
  for (int i = 0; i < 2; ++i) {
    boost::asio::co_spawn(
        harness.main().executor(),
        [&state, &ended]() -> boost::asio::awaitable<void> {
          co_await state.endTasks();
          ++ended;
        },
        boost::asio::detached);
  }
  harness.poll();
  EXPECT_EQ(ended, 2);
  harness.run(state.endTasks());
  EXPECT_EQ(busySlots(state), std::vector<std::string>{});
}

TEST(AppStateEndTasks, AStartUpStillRunningFinishesFirstAndTheWatchesItStartedAreEnded) {
  AppHarness::Options options;
  options.autoStart = true;
  AppHarness harness(options);
  AppState& state = harness.state();  // its start-up is queued, not yet run
  ASSERT_FALSE(state.isStoreReady.get());

  harness.run(state.endTasks());
  EXPECT_TRUE(state.isStoreReady.get());
  EXPECT_EQ(busySlots(state), std::vector<std::string>{});
}

TEST(AppStateEndTasks, ATaskStartedByAnEndingTaskIsEndedToo) {
  AppHarness harness;
  AppState& state = harness.state();
  // A placed order's write restarts the lot watch as it commits; here a cart write does.
  state.enqueueCartWrite("c-1", [](AppState& self) -> boost::asio::awaitable<void> {
    self.startWatchTask(self.lotSyncTask, &AppState::runLotSync);
    co_return;
  });

  harness.run(state.endTasks());
  EXPECT_EQ(busySlots(state), std::vector<std::string>{});
  EXPECT_TRUE(state.cartWriteChains.empty());
}

}  // namespace
}  // namespace dz::state::testing
