/*
 * Tests sync control by setting the engine's status by hand and moving a virtual clock, with no
 * real connection. Unlocking a rep starts automatic sync and the watches; each status snapshot
 * then passes through applySyncSnapshot, which publishes the connection, errors and sync time and
 * decides about a retry. The tests read those values, the task slots, the toasts and the log. Most
 * of the work runs in spawned tasks, so a check has to come after a poll or a wait unless the call
 * changes the value before it returns. Several tests open the database first, because its status
 * is what they drive.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/app_state.h"
#include "state/clock_text.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"

namespace dz::state::testing {
namespace {

using std::chrono::seconds;

// A harness whose build has a backend (a host that is never contacted: these tests have no
// connector), with its database open and a rep unlocked on demand.
AppHarness::Options withBackend() {
  AppHarness::Options options;
  // With no base URL the backend counts as not configured, and sessionReady could not become true.
  options.platformBaseURL = "https://platform.test";
  return options;
}

// The engine status takes failures as exception pointers. The text matters, because it ends up in
// the snapshot, in lastSyncError and in the retry decision.
std::exception_ptr failure(const std::string& text) {
  return std::make_exception_ptr(std::runtime_error(text));
}

engine::CoreDownloadSyncStatus core(bool connected, bool connecting,
                                    std::optional<std::chrono::sys_seconds> lastSynced = {}) {
  engine::CoreDownloadSyncStatus status;
  status.connected = connected;
  status.connecting = connecting;
  // Without a sync time no priority entry is added, so the status tells of no completed sync.
  if (lastSynced) {
    status.priorityStatus.push_back(
        {engine::BucketPriority::fullSyncPriority, lastSynced, true});
  }
  return status;
}

// Adds `n` entries to the upload queue (customer inserts are queued for upload).
void queueWrites(AppHarness& harness, int n) {
  for (int i = 0; i < n; ++i) {
    store::SyncedCustomer customer;
    customer.id = "c-" + std::to_string(harness.texts("SELECT count(*) FROM ks_crud").size()) +
                  "-" + std::to_string(i);
    customer.name = "Customer " + customer.id;
    harness.run(harness.store().insertCustomer(customer));
  }
}

class SyncControl : public ::testing::Test {
 protected:
  // The backend is needed for a ready session, and without a ready session no retry is scheduled.
  SyncControl() : harness(withBackend()) {
    harness.exec("SELECT 1");  // opens the database, whose status the tests then drive
  }

  AppState& state() { return harness.state(); }

  // Every retry deadline still to come, as elapsed virtual time, by letting each one pass.
  std::vector<seconds> retryDeadlines() {
    std::vector<seconds> deadlines;
    // Ends only because retries are limited. A task that kept going back to sleep, such as the
    // queue watch on a missing table, would keep this loop running for ever.
    while (auto next = harness.time().nextDeadline()) {
      deadlines.push_back(std::chrono::duration_cast<seconds>(*next));
      // Deadlines count from the start of the clock while advance takes a step: at 5 seconds
      // elapsed, a deadline of 15 needs a step of 10.
      harness.advance(*next - harness.time().elapsed());
    }
    return deadlines;
  }

  AppHarness harness;
};

TEST_F(SyncControl, AutoRetryRunsFiveTimesOnVirtualTimeThenStops) {
  unlockRep(harness);
  EXPECT_TRUE(state().sessionReady.get());
  // Unlocking ran automatic sync; its refresh saw a disconnected engine and scheduled retry 1.
  ASSERT_TRUE(state().autoRetryTask.has_value());
  EXPECT_TRUE(state().syncWillAutoRetry.get());

  // Failed snapshots arriving while a retry waits schedule nothing more.
  engineStatus(harness).downloadFailed(failure("connection refused"));
  engineStatus(harness).downloadFailed(failure("connection refused"));
  harness.poll();
  // The waiting retry still fills its slot, and the decision is told so; the two failures
  // therefore leave one sleeper and do not start a second.
  EXPECT_EQ(harness.time().sleepers(), 1u);

  // Each retry schedules the next: 5, 10, 20, 40 and 60 seconds apart.
  EXPECT_EQ(retryDeadlines(),
            (std::vector<seconds>{seconds(5), seconds(15), seconds(35), seconds(75), seconds(135)}));
  EXPECT_FALSE(state().syncWillAutoRetry.get());
  // Running out of attempts clears the flag and the slot but leaves the count at 5. That is what
  // keeps the next failure from starting a new series.
  EXPECT_EQ(state().autoRetryAttempt, 5);
  EXPECT_FALSE(state().autoRetryTask.has_value());

  // No sixth attempt, whatever the engine reports next.
  engineStatus(harness).downloadFailed(failure("connection refused"));
  harness.poll();
  EXPECT_FALSE(harness.time().nextDeadline().has_value());

  // A connected snapshot resets the count.
  engineStatus(harness).updateCoreStatus(core(true, false));
  harness.poll();
  EXPECT_FALSE(state().syncWillAutoRetry.get());
  EXPECT_EQ(state().autoRetryAttempt, 0);
}

TEST_F(SyncControl, AutoRetryStopsOnAuthorisationFailureAndWaitsWhileConnecting) {
  unlockRep(harness);
  ASSERT_TRUE(state().autoRetryTask.has_value());

  // An engine that is connecting neither cancels the waiting retry nor uses up another attempt.
  engineStatus(harness).updateCoreStatus(core(false, true));
  harness.poll();
  EXPECT_TRUE(state().autoRetryTask.has_value());
  EXPECT_EQ(state().autoRetryAttempt, 1);

  // Ends the connecting state first, so that the failure after it is judged by its text.
  engineStatus(harness).updateCoreStatus(core(false, false));
  engineStatus(harness).downloadFailed(failure("sync token: HTTP 401"));
  harness.poll();
  // A 401 in the text means that trying again cannot help: the flag, the slot and the count are
  // all cleared, unlike after five failed attempts, where the count stays.
  EXPECT_FALSE(state().syncWillAutoRetry.get());
  EXPECT_FALSE(state().autoRetryTask.has_value());
  EXPECT_EQ(state().autoRetryAttempt, 0);
  // The cancelled retry must also leave the clock; a sleeper left behind would still show a
  // deadline.
  EXPECT_FALSE(harness.time().nextDeadline().has_value());
}

TEST_F(SyncControl, AutoRetryNeedsAReadySessionAndTheNetwork) {
  // No rep: the snapshot handling decides against retrying.
  harness.run(state().refreshSyncState());
  EXPECT_FALSE(state().autoRetryTask.has_value());

  unlockRep(harness);
  ASSERT_TRUE(state().autoRetryTask.has_value());
  // Changing this value does not cancel the retry by itself. The decision reads it when the next
  // snapshot arrives, hence the failure reported below.
  state().reachable.set(false);
  engineStatus(harness).downloadFailed(failure("timeout"));
  harness.poll();
  EXPECT_FALSE(state().autoRetryTask.has_value());
  EXPECT_FALSE(state().syncWillAutoRetry.get());

  // Back online: resuming starts automatic sync, which schedules a retry again.
  state().reachable.set(true);
  // Starts something only when the session is ready, the network is there and the engine is
  // neither online nor connecting, all of which hold here.
  state().resumeSyncIfNeeded();
  // The slot is filled before the call returns, whereas the retry follows only from the refresh
  // inside that run and has to be waited for.
  EXPECT_TRUE(state().autoSyncTask.has_value());
  harness.waitUntil([&] { return state().autoRetryTask.has_value(); });
}

TEST(ManualSync, ToastsFollowThePublishedState) {
  struct Case {
    const char* name;
    bool connected;
    int queued;
    const char* error;
    std::string toast;
    bool setsLastSync;
  };
  // The error is looked at first, so the last case reports a failure although it is online with an
  // empty queue. After that the connection chooses the pair of texts and the queue length chooses
  // between the two. The sync time is set only when online without an error.
  const std::vector<Case> cases = {
      {"offline, 2 queued", false, 2, nullptr, "بانتظار اتصال الخادم", false},
      {"offline, nothing queued", false, 0, nullptr, "لا توجد عمليات معلّقة", false},
      {"online, nothing queued", true, 0, nullptr, "تمت المزامنة", true},
      {"online, 2 queued", true, 2, nullptr, "جارٍ رفع العمليات…", true},
      {"sync error", true, 0, "upload rejected", "تعذّرت المزامنة", false},
  };
  for (const auto& c : cases) {
    AppHarness harness;
    harness.exec("SELECT 1");  // opens the database, whose status the case then sets
    queueWrites(harness, c.queued);
    // There is no connector here, so the manual sync skips the reconnect and the wait for its
    // outcome, and the status set by the case is the one the toast answers to.
    engineStatus(harness).updateCoreStatus(core(c.connected, false));
    if (c.error) engineStatus(harness).uploadFailed(failure(c.error));
    auto& state = harness.state();
    // A placeholder that shows whether the run left the sync time alone.
    state.lastSync.set("—");

    state.manualSync();  // no session needed
    harness.poll();
    // The run empties its slot as its last step, after the toast, so an empty slot means that
    // everything checked below has happened.
    harness.waitUntil([&] { return !state.manualSyncTask.has_value(); });

    EXPECT_EQ(harness.toastTexts(), std::vector<std::string>{c.toast}) << c.name;
    EXPECT_EQ(state.queueCount.get(), c.queued) << c.name;
    EXPECT_EQ(state.lastSync.get(), c.setsLastSync ? clockTimeText(state.now()) : "—") << c.name;
    // The stored copy must follow the published text in every case, including the untouched
    // placeholder.
    EXPECT_EQ(harness.preferences().getString(kLastSyncKey), state.lastSync.get()) << c.name;
  }
}

TEST(ManualSync, UnreadableQueueShowsItsToastAndStops) {
  AppHarness harness;
  auto& state = harness.state();
  // This count has to survive, because a run that cannot read the queue shows its toast and
  // returns before setting queueCount.
  state.queueCount.set(4);
  harness.exec("DROP TABLE ks_crud");
  state.manualSync();
  harness.waitUntil([&] { return !state.manualSyncTask.has_value(); });
  EXPECT_EQ(harness.toastTexts(), std::vector<std::string>{"تعذّر قراءة قائمة المزامنة"});
  EXPECT_EQ(state.queueCount.get(), 4);
}

TEST(ManualSync, CancelsScheduledRetryAndAutomaticSync) {
  AppHarness harness(withBackend());
  harness.exec("SELECT 1");
  unlockRep(harness);
  auto& state = harness.state();
  ASSERT_TRUE(state.autoRetryTask.has_value());
  state.manualSync();
  // manualSync cancels both tasks and resets the count before it returns, so no poll is needed.
  // The checks have to stand before the wait below, since the run's own refresh can schedule a new
  // retry.
  EXPECT_FALSE(state.autoRetryTask.has_value());
  EXPECT_FALSE(state.autoSyncTask.has_value());
  EXPECT_EQ(state.autoRetryAttempt, 0);
  EXPECT_FALSE(state.syncWillAutoRetry.get());
  harness.waitUntil([&] { return !state.manualSyncTask.has_value(); });
}

TEST(SyncSnapshotState, PublishesStatusErrorsAndSyncTime) {
  AppHarness harness;
  harness.exec("SELECT 1");
  auto& state = harness.state();
  const auto synced = std::chrono::sys_seconds(seconds(1'750'000'000));

  store::SyncSnapshot first{.connected = false, .connecting = true, .lastSyncedAt = synced,
                            .downloadError = "timeout", .uploadError = "HTTP 500"};
  state.applySyncSnapshot(first);
  EXPECT_FALSE(state.online.get());
  EXPECT_TRUE(state.connecting.get());
  // The download error comes first and the upload error follows on its own line.
  EXPECT_EQ(state.lastSyncError.get(), "timeout\nHTTP 500");
  EXPECT_EQ(state.lastSync.get(), clockTimeText(synced));
  EXPECT_EQ(harness.preferences().getString(kLastSyncKey), clockTimeText(synced));
  EXPECT_EQ(state.lastSyncedAtSeen, synced);

  // The same error again is not logged again; a new text is.
  state.applySyncSnapshot(first);
  auto second = first;
  second.downloadError.reset();
  state.applySyncSnapshot(second);
  std::vector<std::string> stalled;
  // Keeps only the lines about stalled sync, as the log may hold others.
  for (const auto& message : harness.logMessages()) {
    if (message.starts_with("sync stalled: ")) stalled.push_back(message);
  }
  EXPECT_EQ(stalled, (std::vector<std::string>{"sync stalled: timeout\nHTTP 500",
                                               "sync stalled: HTTP 500"}));
  EXPECT_EQ(state.lastSyncError.get(), "HTTP 500");

  // Fields not named here take their defaults, so this snapshot carries no errors and clears
  // lastSyncError.
  state.applySyncSnapshot({.connected = true});
  EXPECT_TRUE(state.online.get());
  EXPECT_FALSE(state.connecting.get());
  EXPECT_EQ(state.lastSyncError.get(), std::nullopt);
  EXPECT_EQ(state.lastSync.get(), clockTimeText(synced));  // no sync time: unchanged
}

TEST(SyncSnapshotState, SessionReadyFollowsTheRule) {
  {
    AppHarness harness(withBackend());
    unlockRep(harness);
    EXPECT_TRUE(harness.state().sessionReady.get());
    // An empty snapshot says disconnected, yet the session stays ready: readiness depends on the
    // backend, the rep and the token, not on the connection.
    harness.state().applySyncSnapshot({});
    EXPECT_TRUE(harness.state().sessionReady.get());
  }
  {
    // A demo session: unlocked, watched, never ready.
    AppHarness harness(withBackend());
    // computeSessionReady refuses the marker for a local-only session. startAutoSync then returns
    // before filling its slot, while the two watches run all the same.
    unlockRep(harness, "LOCAL_ONLY_MODE");
    EXPECT_FALSE(harness.state().sessionReady.get());
    EXPECT_TRUE(harness.state().syncStatusTask.has_value());
    EXPECT_TRUE(harness.state().crudQueueTask.has_value());
    EXPECT_FALSE(harness.state().autoSyncTask.has_value());
  }
  {
    // No backend in this build.
    AppHarness harness;
    // The same unlock as in the first block; only the missing base URL keeps the session from
    // being ready.
    unlockRep(harness);
    EXPECT_FALSE(harness.state().sessionReady.get());
  }
}

// Puts two dead letters into the table, so a refresh that lands publishes 2 and can be told from
// the other counts the tests set.
class DeadLetterGeneration : public ::testing::Test {
 protected:
  DeadLetterGeneration() {
    harness.exec(
        "INSERT INTO commerce_upload_deadletter (id, op_id, table_name, entity_id, reason, "
        "payload, created_at) VALUES ('d1','o1','t','e','r','{}','2025-01-01'), "
        "('d2','o2','t','e','r','{}','2025-01-01')");
  }
  AppHarness harness;
};

TEST_F(DeadLetterGeneration, OnlyTheNewestRefreshLands) {
  auto& state = harness.state();
  state.pendingDeadLetterCount.set(7);
  // Set by hand, as if a newer snapshot had arrived after the refresh numbered 4 was started.
  state.deadLetterCountGeneration = 5;
  harness.run(state.runDeadLetterCountRefresh(4));
  // The refresh for 4 did read the table, but its result was dropped because 5 is the newest.
  EXPECT_EQ(state.pendingDeadLetterCount.get(), 7);
  harness.run(state.runDeadLetterCountRefresh(5));
  EXPECT_EQ(state.pendingDeadLetterCount.get(), 2);

  // Each snapshot starts a refresh under a new generation; the refresh of the last one lands.
  state.pendingDeadLetterCount.set(0);
  state.applySyncSnapshot({});
  state.applySyncSnapshot({});
  // Each call raises the number before its refresh has read anything, from 5 to 6 and then 7. The
  // first refresh finds itself out of date, and the second brings the 2.
  EXPECT_EQ(state.deadLetterCountGeneration, 7);
  harness.waitUntil([&] { return state.pendingDeadLetterCount.get() == 2; });
}

TEST_F(DeadLetterGeneration, FailedReadKeepsTheCountAndRefreshSyncStateAlwaysPublishes) {
  auto& state = harness.state();
  harness.run(state.refreshSyncState());
  EXPECT_EQ(state.pendingDeadLetterCount.get(), 2);

  harness.exec("DROP TABLE commerce_upload_deadletter");
  int notified = 0;
  boost::signals2::scoped_connection watch =
      state.pendingDeadLetterCount.observe([&](std::int64_t) { ++notified; });
  harness.run(state.refreshSyncState());
  harness.poll();
  EXPECT_EQ(state.pendingDeadLetterCount.get(), 2);
  // At least one, not exactly one: refreshSyncState publishes the unchanged count itself, and the
  // snapshot it applies starts another refresh that can publish too.
  EXPECT_GE(notified, 1);
}

TEST(UploadQueueWatch, FollowsTheQueue) {
  AppHarness harness(withBackend());
  unlockRep(harness);
  auto& state = harness.state();
  // Queued after the unlock, so the new count has to come through the watch that the unlock
  // started.
  queueWrites(harness, 3);
  harness.waitUntil([&] { return state.queueCount.get() == 3; });
}

// Counts exact matches of the notice that runUploadQueueWatch logs before its pause, so the two
// texts have to be changed together.
int rearmCount(const AppHarness& harness) {
  int n = 0;
  for (const auto& message : harness.logMessages()) n += message == "crud-queue watch ended; re-arming";
  return n;
}

TEST(UploadQueueWatch, ReArmsAfterTwoSecondsWhileTheSessionIsReady) {
  AppHarness harness(withBackend());
  // Without its table the store's watch cannot run, so every stream it gives ends at once.
  harness.exec("DROP TABLE ks_crud");
  unlockRep(harness);
  auto& state = harness.state();
  // The notice is logged before the pause begins, so the first one appears without moving the
  // clock.
  harness.waitUntil([&] { return rearmCount(harness) == 1; });
  harness.poll();
  EXPECT_EQ(rearmCount(harness), 1);  // nothing more until the pause is over
  // One millisecond short of the two-second pause; the next millisecond completes it and starts
  // the watch again in the same slot.
  harness.advance(std::chrono::milliseconds(1999));
  EXPECT_EQ(rearmCount(harness), 1);
  harness.advance(std::chrono::milliseconds(1));
  harness.waitUntil([&] { return rearmCount(harness) == 2; });
  EXPECT_TRUE(state.crudQueueTask.has_value());

  // Locked, the session is no longer ready: the watch stops for good.
  state.lockCurrentRep();
  // Time enough for five more pauses, so a watch that was still re-arming would raise the count.
  harness.advance(seconds(10));
  EXPECT_EQ(rearmCount(harness), 2);
}

TEST(UploadQueueWatch, StreamEndWithoutReadySessionDoesNotReArm) {
  AppHarness harness(withBackend());
  harness.exec("DROP TABLE ks_crud");
  unlockRep(harness, "LOCAL_ONLY_MODE");  // a demo session: watched, never ready
  ASSERT_TRUE(harness.state().crudQueueTask.has_value());
  harness.advance(seconds(10));
  // Without a ready session the watch returns before it logs or sleeps, which is why no notice and
  // no deadline are left.
  EXPECT_EQ(rearmCount(harness), 0);
  EXPECT_FALSE(harness.time().nextDeadline().has_value());
}

}  // namespace
}  // namespace dz::state::testing
