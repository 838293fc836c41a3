// A sync that failed and then went through again, told as it is now: the engine's status, the
// app state's published sync state (lastSyncError, the pill's code, lastSync) and the manual
// sync's toasts, through the real engine and connector against the development server, which
// goes away while a write waits and later refuses uploads with 500.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "devserver/fault_switches.h"
#include "state/app_state.h"
#include "state/clock_text.h"
#include "state/testing/app_harness.h"
#include "state/testing/recovering_platform.h"
#include "state/testing/session_test_support.h"
#include "store/commerce_store.h"
#include "store/sync_snapshot.h"

namespace dz::state::testing::sync_recovers {
namespace {

using namespace std::chrono_literals;
using devserver::Fault;

constexpr const char* kRep = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
constexpr const char* kRepPin = "2580";
constexpr int kSynced = 0;
constexpr int kFailed = 3;

std::string text(const std::exception_ptr& error) { return store::syncErrorText(error).value_or(""); }

std::chrono::sys_seconds wallClockSeconds() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

class SyncRecovers : public ::testing::Test, protected RecoveringPlatform {
 protected:
  SyncRecovers() : RecoveringPlatform(kRep) {}

  AppState& state() { return harness.state(); }
  engine::SharedSyncStatus& status() { return engineStatus(harness); }

  // Enrolled at the login page and unlocked; the first sync has completed.
  void signIn() {
    harness.run(state().start());
    harness.run(state().enrollWorkspace("acme", kRepPin, {}));
    state().unlockRep(kRep, kRepPin);
    ASSERT_TRUE(harness.waitUntil(
        [&] { return synced() && status().lastSyncedAt().has_value(); }, "the first sync"));
  }

  // A customer added on the device: one write waiting in the upload queue.
  void addCustomer(const std::string& id) {
    store::SyncedCustomer customer;
    customer.id = id;
    customer.name = "Customer " + id;
    harness.run(harness.store().insertCustomer(customer));
  }

  // The engine without errors, and the app state saying so: connected, nothing queued, the pill
  // at "synced", and the time of the engine's last completed sync.
  bool synced() {
    const auto at = status().lastSyncedAt();
    return syncedWithoutTime() && at && state().lastSync.get() == clockTimeText(*at);
  }

  // synced() after a manual sync that went through: its toast shows when it has seen the sync
  // complete, and then sets the time shown to that of the press on the app's clock (which is
  // not the engine's), until a later status of the engine shows its own sync time again.
  bool syncedAfterPress() {
    const auto at = status().lastSyncedAt();
    return syncedWithoutTime() && at &&
           (state().lastSync.get() == clockTimeText(*at) ||
            state().lastSync.get() == clockTimeText(state().now()));
  }

  bool syncedWithoutTime() {
    const auto& s = state();
    return !status().uploadError() && !status().downloadError() && !s.lastSyncError->has_value() &&
           s.online.get() && s.queueCount.get() == 0 && s.syncPillState() == kSynced;
  }

  // synced(), after a sync completed at `since` or later: the upload that went through is
  // followed by the checkpoint that holds it, and that sync's time is the one shown.
  bool syncedSince(std::chrono::sys_seconds since) {
    return synced() && *status().lastSyncedAt() >= since;
  }

  // The pill at "failed", and lastSyncError the engine's errors as they are now.
  bool failedWith(const std::string& expected) {
    return state().syncPillState() == kFailed && state().lastSyncError.get() == expected;
  }

  std::string lastToast() {
    const auto toasts = harness.toastTexts();
    return toasts.empty() ? "" : toasts.back();
  }

  void manualSync() {
    state().manualSync();
    ASSERT_TRUE(harness.waitUntil([&] { return !state().manualSyncTask.has_value(); },
                                  "the manual sync's end"));
  }

};

TEST_F(SyncRecovers, AFailedUploadIsToldUntilUploadsGoThroughAndNoLonger) {
  signIn();

  // ---- The line drops while a customer waits to go up: the server is gone.
  server.stop();
  addCustomer("cus-offline");
  ASSERT_TRUE(harness.waitUntil(
      [&] {
        return status().uploadError() && status().downloadError() &&
               failedWith(text(status().downloadError()) + "\n" + text(status().uploadError()));
      },
      "the refused upload and the lost stream reported"));
  EXPECT_NE(text(status().uploadError()).find("refused"), std::string::npos)
      << text(status().uploadError());
  // The last completed sync was two hours ago, so that its time and the next one's differ.
  harness.exec("UPDATE ks_sync_status SET last_synced_at = last_synced_at - 7200");
  const auto before = status().lastSyncedAt();
  ASSERT_TRUE(harness.waitUntil(
      [&] {
        const auto at = status().lastSyncedAt();
        return at && (!before || *at < *before) && state().lastSync.get() == clockTimeText(*at);
      },
      "the earlier sync's time shown"));
  const std::string earlierTime = state().lastSync.get();

  // ---- The server is back: the retry goes through, and nothing tells of the failure any more.
  const auto back = wallClockSeconds();
  server.start();
  ASSERT_TRUE(harness.waitUntil([&] { return syncedSince(back); },
                                "synced after the server came back"));
  EXPECT_TRUE(server->data().hasRow("commerce_customers", "cus-offline"));
  EXPECT_NE(state().lastSync.get(), earlierTime);

  // ---- The platform answers 500: the refusal shows at once; once it accepts, it is gone.
  server->faults().set("mutations", Fault::serverError);
  addCustomer("cus-refused");
  ASSERT_TRUE(harness.waitUntil(
      [&] { return status().uploadError() && failedWith(text(status().uploadError())); },
      "the 500 reported"));
  const std::string refusal = state().lastSyncError.get().value_or("");
  EXPECT_NE(refusal.find("500"), std::string::npos) << refusal;
  EXPECT_TRUE(state().online.get()) << "the stream stayed up; only the upload was refused";
  const auto accepted = wallClockSeconds();
  server->faults().clear("mutations");
  ASSERT_TRUE(harness.waitUntil([&] { return syncedSince(accepted); },
                                "synced after the 500s stopped"));
  EXPECT_TRUE(server->data().hasRow("commerce_customers", "cus-refused"));

  // ---- "Sync now" while all is well says so.
  manualSync();
  EXPECT_EQ(lastToast(), "تمت المزامنة");
  ASSERT_TRUE(
      harness.waitUntil([&] { return syncedAfterPress(); }, "synced after the manual sync"));

  // ---- A new refusal shows again at once, and "sync now" tells of it; the stream is refused
  // as well from the reconnect on.
  server->faults().set("mutations", Fault::serverError);
  server->faults().set("sync_stream", Fault::serverError);
  addCustomer("cus-again");
  ASSERT_TRUE(harness.waitUntil(
      [&] { return status().uploadError() && failedWith(text(status().uploadError())); },
      "the new refusal reported"));
  manualSync();
  EXPECT_EQ(lastToast(), "تعذّرت المزامنة");
  ASSERT_TRUE(harness.waitUntil(
      [&] {
        return status().uploadError() && status().downloadError() &&
               failedWith(text(status().downloadError()) + "\n" + text(status().uploadError()));
      },
      "both refusals reported"));

  // ---- Uploads go through again while the stream is still refused: the upload error goes, the
  // download error stays until a sync completes.
  server->faults().clear("mutations");
  ASSERT_TRUE(harness.waitUntil(
      [&] {
        return !status().uploadError() && state().queueCount.get() == 0 &&
               server->data().hasRow("commerce_customers", "cus-again");
      },
      "the upload through while the stream is refused"));
  ASSERT_TRUE(status().downloadError());
  EXPECT_TRUE(harness.waitUntil(
      [&] { return failedWith(text(status().downloadError())); }, "only the download error"));
  const auto streamBack = wallClockSeconds();
  server->faults().clear("sync_stream");
  ASSERT_TRUE(harness.waitUntil([&] { return syncedSince(streamBack); },
                                "synced once the stream is back"));

  EXPECT_EQ(state().pendingDeadLetterCount.get(), 0) << "every refused write went up in the end";
}

// "Sync now" pressed the moment the platform takes the stream again tells of that sync: the new
// stream opens before its checkpoint clears the refusal recorded before the press, and the toast
// waits for that checkpoint instead of reading the old refusal. A refused press still tells of
// its failure. Played over a few rounds, each press right after the change at the server.
TEST_F(SyncRecovers, ASyncPressAfterRecoveryTellsOfThatSync) {
  signIn();
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));

    // ---- The stream refused with a 500: the press says the sync failed, and the pill agrees.
    server->faults().set("sync_stream", Fault::serverError);
    manualSync();
    EXPECT_EQ(lastToast(), "تعذّرت المزامنة");
    ASSERT_TRUE(status().downloadError());
    ASSERT_TRUE(harness.waitUntil([&] { return failedWith(text(status().downloadError())); },
                                  "the refused stream reported"));

    // ---- The refusal lifted, the rep presses at once: one toast, and it says the sync went
    // through, as the pill then does.
    server->faults().clear("sync_stream");
    const auto toastsBefore = harness.toastTexts().size();
    manualSync();
    EXPECT_EQ(harness.toastTexts().size(), toastsBefore + 1);
    EXPECT_EQ(lastToast(), "تمت المزامنة");
    EXPECT_EQ(state().lastSyncError.get(), std::nullopt);
    ASSERT_TRUE(harness.waitUntil([&] { return syncedAfterPress(); }, "synced after the press"));
  }
}

}  // namespace
}  // namespace dz::state::testing::sync_recovers
