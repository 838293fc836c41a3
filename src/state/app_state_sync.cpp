// Sync control: connecting and reconnecting the engine, automatic and manual sync, the
// upload-queue and sync-status watches, the handling of each status snapshot, the dead-letter
// count and automatic retry after a failed sync.
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>


#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"
#include "model/tenant_slug.h"
#include "state/app_state.h"
#include "state/auto_retry.h"
#include "state/clock_text.h"

namespace dz::state {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

constexpr auto kUploadQueueRearmPause = std::chrono::seconds(2);

std::string describe(std::exception_ptr error) { return engine::errorDescription(error); }

// The task keeps the state alive only while its body runs; one started after the state went
// ends at once.
awaitable<void> runWhileAlive(std::weak_ptr<AppState> weak,
                              std::function<awaitable<void>(AppState&)> body) {
  auto self = weak.lock();
  if (!self) co_return;
  co_await body(*self);
}

}  // namespace

void AppState::cancelTask(TaskSlot& slot) {
  if (slot) slot->cancel();
  slot.reset();
}

void AppState::startTask(TaskSlot& slot, std::function<awaitable<void>(AppState&)> body) {
  if (slot) slot->cancel();
  slot = spawnMainTask(std::move(body));
}

engine::TaskHandle<void> AppState::spawnMainTask(std::function<awaitable<void>(AppState&)> body) {
  return engine::spawnTask(mainExecutor(), runWhileAlive(weak_from_this(), std::move(body)));
}

bool AppState::computeSessionReady() const {
  const auto& token = auth->sessionRefreshToken();
  return runtime().endpoints->isBackendConfigured(model::tenantSlug(*ud)) &&
         currentAgentId->has_value() && token && *token != services::auth::kLocalOnlyMarker;
}

void AppState::startAutoSync() {
  if (!sessionReady.get() || sessionHeld_) return;
  cancelTask(autoRetryTask);
  autoRetryAttempt = 0;
  startWatchTask(autoSyncTask, &AppState::runAutoSync);
}

awaitable<void> AppState::connectEngine(
    std::shared_ptr<engine::DarireruBackendConnectorProtocol> engineConnector,
    store::CommerceStore& commerceStore) {
  // The store logs a failed connect ("connect did not establish: …") and never throws.
  co_await commerceStore.connect(std::move(engineConnector));
}

awaitable<store::SyncOutcomeMark> AppState::reconnectEngine(
    std::shared_ptr<engine::DarireruBackendConnectorProtocol> engineConnector,
    store::CommerceStore& commerceStore) {
  // Disconnects first (a failure is logged "reconnect: disconnect before connect failed: …")
  // and connects in any case.
  co_return co_await commerceStore.reconnect(std::move(engineConnector));
}

awaitable<void> AppState::refreshSyncState() {
  applySyncSnapshot(store->syncSnapshot());
  std::optional<std::int64_t> count;
  try {
    count = co_await store->deadLetterCount();
  } catch (...) {
    // The count keeps its value; observers are still told.
  }
  pendingDeadLetterCount.set(count.value_or(pendingDeadLetterCount.get()));
}

awaitable<void> AppState::reconnectAndRefresh() { co_await reconnectAndRefreshMarked(); }

awaitable<std::optional<store::SyncOutcomeMark>> AppState::reconnectAndRefreshMarked() {
  if (!connector) co_return std::nullopt;
  const auto mark = co_await reconnectEngine(connector, *store);
  // The reconnect runs to its end whatever the cancel. When the rep was locked meanwhile, its
  // connect came after the lock's disconnect and would leave the engine asking for credentials
  // no one can give: stop it again.
  if (!currentAgentId->has_value()) co_await store->disconnect();
  co_await refreshSyncState();
  co_return mark;
}

awaitable<void> AppState::runAutoSync() {
  co_await reconnectAndRefresh();
  try {
    queueCount.set(co_await store->pendingUploadCount());
  } catch (...) {
    appStateLog().error("autoSync queue count read failed: " + describe(std::current_exception()));
  }
  co_await refreshSyncState();
  // A cancelled run has been cleared or replaced already; its slot may hold its successor.
  const bool cancelled = co_await engine::isCurrentTaskCancelled();
  if (!cancelled) autoSyncTask.reset();
}

void AppState::manualSync() {
  if (sessionHeld_) return;
  cancelTask(autoRetryTask);
  autoRetryAttempt = 0;
  syncWillAutoRetry.set(false);
  cancelTask(autoSyncTask);
  startWatchTask(manualSyncTask, &AppState::runManualSync);
}

awaitable<void> AppState::runManualSync() {
  const auto reconnected = co_await reconnectAndRefreshMarked();
  // The reconnect has just dropped the connection and started a new one: read now, the state
  // would always be "not connected", and a failure recorded before the press would be taken
  // for this sync's. With the network there and a rep to sync for, the toast waits for the new
  // connection's outcome: a failure recorded after the reconnect's mark, or the first sync
  // completed since it with no earlier failure left standing. Being connected is not enough:
  // the stream opens before its checkpoint clears an earlier download failure; nor is a sync
  // the old connection completed after the press, before it was stopped. Each request of the
  // sync has its own time limit, so the wait ends; a lock or a newer press cancels it. Offline,
  // the toast answers at once.
  if (reconnected && reachable.get() && currentAgentId->has_value()) {
    co_await store->waitForSyncOutcome(*reconnected);
  }
  std::optional<std::int64_t> count;
  try {
    count = co_await store->pendingUploadCount();
  } catch (...) {
    // The store logs the failure.
  }
  // A run cancelled meanwhile (by a lock, a wipe or a newer press) ends without a word: its
  // slot is cleared or holds its successor, and its toast would tell of a sync nobody awaits.
  const bool cancelled = co_await engine::isCurrentTaskCancelled();
  if (cancelled) co_return;
  if (!count) {
    showToast("تعذّر قراءة قائمة المزامنة");
    manualSyncTask.reset();
    co_return;
  }
  queueCount.set(*count);
  co_await refreshSyncState();
  const bool cancelledWhileRefreshing = co_await engine::isCurrentTaskCancelled();
  if (cancelledWhileRefreshing) co_return;
  if (lastSyncError->has_value()) {
    showToast("تعذّرت المزامنة");
  } else if (online.get()) {
    lastSync.set(clockTimeText(now()));
    showToast(queueCount.get() == 0 ? "تمت المزامنة" : "جارٍ رفع العمليات…");
  } else {
    showToast(queueCount.get() == 0 ? "لا توجد عمليات معلّقة" : "بانتظار اتصال الخادم");
  }
  manualSyncTask.reset();
}

awaitable<void> AppState::runUploadQueueWatch() {
  auto counts = store->watchPendingUploadCount();
  for (;;) {
    auto count = co_await counts.next();
    const bool cancelled = co_await engine::isCurrentTaskCancelled();
    if (!count || cancelled) break;
    queueCount.set(*count);
  }
  // The store ends the stream when its watch fails; while the session may sync, watch again.
  const bool cancelledAtEnd = co_await engine::isCurrentTaskCancelled();
  if (cancelledAtEnd || !sessionReady.get()) co_return;
  appStateLog().notice("crud-queue watch ended; re-arming");
  try {
    co_await sleeper().sleep(kUploadQueueRearmPause);
  } catch (const engine::CancellationError&) {
    // Checked below.
  }
  const bool cancelledAfterPause = co_await engine::isCurrentTaskCancelled();
  if (cancelledAfterPause || !sessionReady.get()) co_return;
  startWatchTask(crudQueueTask, &AppState::runUploadQueueWatch);
}

awaitable<void> AppState::runSyncStatusWatch() {
  auto snapshots = store->syncSnapshots();
  for (;;) {
    auto snapshot = co_await snapshots.next();
    const bool cancelled = co_await engine::isCurrentTaskCancelled();
    if (!snapshot || cancelled) break;
    applySyncSnapshot(*snapshot);
  }
}

void AppState::applySyncSnapshot(const store::SyncSnapshot& s) {
  const bool wasReady = sessionReady.get();
  sessionReady.set(computeSessionReady());
  if (!wasReady && sessionReady.get()) {
    refreshProductImages(true);
    if (lastLogoPath) refreshLogo(*lastLogoPath);
  }

  const bool wasOnline = online.get();
  online.set(s.connected);
  connecting.set(s.connecting);
  if (!wasOnline && s.connected) {
    retryPendingChequeUploads();
    retryPendingProductImages();
  }

  std::optional<std::string> errors;
  for (const auto* text : {&s.downloadError, &s.uploadError}) {
    if (!text->has_value()) continue;
    errors = errors ? *errors + "\n" + **text : **text;
  }
  if (errors && lastSyncError.get() != errors) appStateLog().error("sync stalled: " + *errors);
  lastSyncError.set(errors);

  if (s.lastSyncedAt) {
    lastSync.set(clockTimeText(*s.lastSyncedAt));
    if (lastSyncedAtSeen && *s.lastSyncedAt > *lastSyncedAtSeen) retryPendingProductImages();
    lastSyncedAtSeen = s.lastSyncedAt;
  }

  const auto generation = ++deadLetterCountGeneration;
  spawnMainTask([generation](AppState& self) { return self.runDeadLetterCountRefresh(generation); });

  evaluateAutoRetry(s);
}

awaitable<void> AppState::runDeadLetterCountRefresh(std::int64_t generation) {
  std::optional<std::int64_t> count;
  try {
    count = co_await store->deadLetterCount();
  } catch (...) {
    // The count keeps its value.
  }
  // Only the refresh of the newest snapshot lands.
  if (deadLetterCountGeneration != generation) co_return;
  pendingDeadLetterCount.set(count.value_or(pendingDeadLetterCount.get()));
}

void AppState::evaluateAutoRetry(const store::SyncSnapshot& s) {
  using Kind = AutoRetryDecision::Kind;
  const auto decision = decideAutoRetry(
      s, {.sessionReady = sessionReady.get(),
          .reachable = reachable.get(),
          .attempt = static_cast<int>(autoRetryAttempt),
          .retryScheduled = autoRetryTask.has_value()});
  switch (decision.kind) {
    case Kind::giveUp:
      syncWillAutoRetry.set(false);
      autoRetryAttempt = 0;
      cancelTask(autoRetryTask);
      break;
    case Kind::unchanged:
      break;
    case Kind::keepWaiting:
      syncWillAutoRetry.set(true);
      break;
    case Kind::schedule:
      syncWillAutoRetry.set(true);
      ++autoRetryAttempt;
      startTask(autoRetryTask,
                [delay = decision.delay](AppState& self) { return self.runAutoRetry(delay); });
      break;
    case Kind::exhausted:
      syncWillAutoRetry.set(false);
      cancelTask(autoRetryTask);
      break;
  }
}

awaitable<void> AppState::runAutoRetry(std::chrono::seconds delay) {
  try {
    co_await sleeper().sleep(delay);
  } catch (const engine::CancellationError&) {
    // Checked below.
  }
  const bool cancelledWhileWaiting = co_await engine::isCurrentTaskCancelled();
  if (cancelledWhileWaiting) co_return;
  if (sessionReady.get() && !online.get() && !connecting.get()) {
    // While this runs the slot still holds this task, so the decision taken inside the refresh
    // schedules no second retry.
    co_await reconnectAndRefresh();
    // A give-up during the reconnect has cleared the slot already (and a newer retry may hold
    // it since); only a task that still owns its slot clears it.
    const bool givenUp = co_await engine::isCurrentTaskCancelled();
    if (!givenUp) autoRetryTask.reset();
    evaluateAutoRetry(store->syncSnapshot());
  } else {
    autoRetryTask.reset();
  }
}

void AppState::resumeSyncIfNeeded() {
  if (sessionReady.get() && reachable.get() && !online.get() && !connecting.get()) startAutoSync();
}

}  // namespace dz::state
