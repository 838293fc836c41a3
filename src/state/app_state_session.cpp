// The rep session: unlock, lock, enrolment, the access token of the web screens, the purchase
// permission from the platform's token, and logout with a wipe of the device.
#include <chrono>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>

#include "engine/db/darireru_error.h"
#include "model/tenant_slug.h"
#include "model/text_units.h"
#include "model/unicode_text.h"
#include "services/auth/auth_error.h"
#include "services/auth/keychain_store.h"
#include "state/app_state.h"

namespace dz::state {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Waits for every task of `tasks` to end, whether it failed, was cancelled or finished.
awaitable<void> joinAll(const std::vector<engine::TaskHandle<void>>& tasks) {
  for (const auto& task : tasks) {
    try {
      co_await task.join();
    } catch (...) {
      // Cancelled or failed: either way it has finished.
    }
  }
}

// The lock's disconnect, after the sync runs it cancelled have ended. A rep unlocked meanwhile
// owns the engine again: it is left connected for that rep.
awaitable<void> disconnectAfter(AppState& state, std::vector<engine::TaskHandle<void>> running) {
  co_await joinAll(running);
  if (state.currentAgentId->has_value()) co_return;
  co_await state.disconnectEngine();
}

}  // namespace

services::auth::UnlockResult AppState::unlockRep(const std::string& repId,
                                                 const std::string& pin) {
  const double seconds = std::chrono::duration<double>(now().time_since_epoch()).count();
  auto outcome = auth->unlock(repId, pin, seconds);
  if (!std::holds_alternative<services::auth::UnlockResult::Unlocked>(outcome.value)) {
    return outcome;
  }
  currentAgentId.set(repId);
  canPurchase.set(ud->getBool(kCanPurchaseKeyPrefix + repId).value_or(false));
  sessionReady.set(computeSessionReady());
  // Both watches run for a demo session too; only automatic sync needs a ready session.
  startWatchTask(syncStatusTask, &AppState::runSyncStatusWatch);
  startWatchTask(crudQueueTask, &AppState::runUploadQueueWatch);
  startAutoSync();
  return outcome;
}

void AppState::stopSyncTasks() {
  cancelTask(syncStatusTask);
  cancelTask(crudQueueTask);
  cancelTask(autoRetryTask);
  autoRetryAttempt = 0;
  syncWillAutoRetry.set(false);
}

void AppState::clearSessionIdentity() {
  currentAgentId.set(std::nullopt);
  sessionReady.set(false);
  canPurchase.set(false);  // no rep is current, so nothing is stored
  lastSyncError.set(std::nullopt);
}

void AppState::resetImageCache() {
  imagePrecacher().reset();
  imageCacheTotal.set(0);
  imageCacheRemaining.set(0);
  lastImageRefs.clear();
}

void AppState::lockCurrentRep() {
  auth->lock();
  clearSessionIdentity();
  // A sync run may be inside the store's reconnect, which runs to its end whatever the cancel:
  // the engine is disconnected only once every such run has ended, or its connect would land
  // after the disconnect and leave the engine connecting with no rep.
  std::vector<engine::TaskHandle<void>> running;
  for (auto* slot : {&autoSyncTask, &manualSyncTask, &autoRetryTask}) {
    if (*slot) running.push_back(**slot);
  }
  stopSyncTasks();
  cancelTask(autoSyncTask);
  cancelTask(manualSyncTask);
  connecting.set(false);
  resetImageCache();
  resetViewFilters();
  spawnMainTask([running = std::move(running)](AppState& self) {
    return disconnectAfter(self, running);
  });
}

void AppState::resetViewFilters() {
  consoleMode.set(ConsoleMode::sell);
  resetLoadDraft();
  catalogSearchByShop.set({});
  catalogCategoryByShop.set({});
  catalogSortByShop.set({});
}

awaitable<void> AppState::disconnectEngine() {
  co_await store->disconnect();  // logs its own failure
  co_await refreshSyncState();
}

awaitable<void> AppState::enrollWorkspace(std::string slug, std::string pin,
                                          platform::WebLoginAnchor anchor) {
  auto normalised = model::lowercased(model::trimWhitespaceAndNewlines(slug));
  if (!model::isValidTenantSlug(normalised)) throw services::auth::AuthError::server(400);
  // The OAuth client identifier names the new organisation while its login runs.
  model::setPendingEnrollmentSlug(std::move(normalised));
  std::exception_ptr failure;
  try {
    co_await auth->enroll(std::move(anchor), std::move(pin));
  } catch (...) {
    failure = std::current_exception();
  }
  if (!failure) model::setTenantSlug(*ud, slug);
  model::setPendingEnrollmentSlug(std::nullopt);
  if (failure) std::rethrow_exception(failure);
}

awaitable<std::optional<std::string>> AppState::currentAccessToken() {
  const auto repId = auth->unlockedRepId().get();
  if (!repId) co_return std::nullopt;
  try {
    co_return co_await auth->accessToken(*repId);
  } catch (...) {
    co_return std::nullopt;
  }
}

void AppState::applyCredentialClaims(const std::string& repId, bool allowed) {
  // Called on the sync engine's tasks: the change is made on the main executor.
  asio::post(mainExecutor(), [weak = weak_from_this(), repId, allowed] {
    auto self = weak.lock();
    if (!self || self->currentAgentId.get() != repId) return;
    self->canPurchase.set(allowed);
  });
}

awaitable<LogoutOutcome> AppState::logoutAndWipe(bool force) {
  LogoutWipeSteps steps;
  steps.pendingUploadCount = [this] { return store->pendingUploadCount(); };
  if (connector) steps.uploadAttempt = [this] { return reconnectAndRefresh(); };
  steps.waitingPhotoCount = [this] {
    return static_cast<std::int64_t>(chequePhotos().pendingChequeFiles().size() +
                                     productImagePending.pendingIds().size());
  };
  steps.photoUploadAttempt = [this]() -> awaitable<void> {
    co_await uploadPendingChequePhotos(chequePhotos().pendingChequeFiles());
    co_await uploadPendingProductImages(productImagePending.pendingIds());
  };
  steps.publishQueueCount = [this](std::int64_t count) { queueCount.set(count); };
  steps.stopSession = [this] { return holdSessionForWipe(); };
  steps.eraseDatabase = [this] { return eraseLocalData(); };
  steps.eraseDiskCaches = [this] {
    if (eraseDiskCachesOverride) {
      eraseDiskCachesOverride();
    } else {
      eraseDiskCaches(runtime().applicationSupport);
    }
  };
  steps.resumeSession = [this](std::exception_ptr error) {
    return resumeSessionAfterFailedWipe(std::move(error));
  };
  steps.revokeTokens = [this] { return auth->resetDevice(); };
  steps.resetLocal = [this] { return resetAfterWipe(); };
  co_return co_await state::logoutAndWipe(steps, force, reachable.get());
}

awaitable<void> AppState::holdSessionForWipe() {
  // From here until the wipe ends the token provider gives the engine no credentials and no
  // sync starts, so nothing is downloaded into the database being erased.
  sessionHeld_ = true;
  // Sync runs (a retry's included) and cart writes already under way are cancelled and awaited,
  // so none of them lands in the database after the erase (a write that has begun still
  // commits first).
  std::vector<engine::TaskHandle<void>> running;
  if (autoRetryTask) running.push_back(*autoRetryTask);
  stopSyncTasks();
  connecting.set(false);
  for (auto* slot : {&autoSyncTask, &manualSyncTask}) {
    if (*slot) running.push_back(**slot);
    cancelTask(*slot);
  }
  for (auto& [customerId, chain] : cartWriteChains) {
    chain.cancel();
    running.push_back(chain);
  }
  cartWriteChains.clear();
  queuedCartSaves.clear();
  co_await joinAll(running);
  // A sync run that ended meanwhile may have scheduled a retry.
  cancelTask(autoRetryTask);
}

awaitable<void> AppState::resumeSessionAfterFailedWipe(std::exception_ptr error) {
  appStateLog().error(
      "logout-wipe: local erase failed before any irreversible step — session left intact: " +
      engine::errorDescription(error));
  sessionHeld_ = false;
  startWatchTask(syncStatusTask, &AppState::runSyncStatusWatch);
  startWatchTask(crudQueueTask, &AppState::runUploadQueueWatch);
  co_await refreshSyncState();
}

awaitable<void> AppState::resetAfterWipe() {
  clearSessionIdentity();
  resetImageCache();
  resetViewFilters();
  auth->lock();
  services::auth::KeychainStore(runtime().keychain).wipeAll();
  auth->expiredRepIds().set({});
  ud->remove(services::auth::kExpiredRepIdsKey);
  auth->reloadRoster();
  model::setPendingEnrollmentSlug(std::nullopt);
  ud->remove(model::kTenantSlugKey);
  removeAppPreferences();
  resetSessionState();
  co_await refreshSyncState();
  // The engine's snapshot still carries the erased database's last sync time: whoever enrols
  // next starts from "never synced", with no time of the wiped rep's in the preferences.
  lastSyncedAtSeen.reset();
  lastSync.set(kNeverSynced);
  sessionHeld_ = false;
}

awaitable<void> AppState::eraseLocalData() {
  if (eraseLocalDataOverride) {
    co_await eraseLocalDataOverride();
  } else {
    co_await store->eraseLocalData();
  }
}

void AppState::removeAppPreferences() { state::removeAppPreferences(*ud); }

void AppState::resetSessionState() {
  carts.set({});
  cartNotes.set({});
  cartOrderNotes.set({});
  discounts.set({});
  priceOverrides.set({});
  openTabs.set({});
  activeTab.set("");
  sections.set({});
  pendingContextMenu.set(false);
  sessionOrders.set({});
  lastOrderNumbers.clear();
  sessionPayments.set({});
  lastSoldMapCache.clear();
  queueCount.set(0);
  pendingDeadLetterCount.set(0);
  lastSync.set(kNeverSynced);
  lastConfirmedReceipt.set(std::nullopt);
  lastPlacedOrderId.set(std::nullopt);
  lastPlacedShopId.set(std::nullopt);
  lastPlacedStatus.set(std::nullopt);
  tenant.set(model::TenantSettings{});
  logoData.set(std::nullopt);
  commerceSettings.set(std::nullopt);
}

}  // namespace dz::state
