// Start-up: the connector, the clean-ups of older versions, the engine connection, the watch
// tasks, reachability and the initial load.
#include <exception>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/use_awaitable.hpp>

#include "engine/db/darireru_error.h"
#include "model/tenant_slug.h"
#include "services/auth/auth_error.h"
#include "services/connector/backend_connector.h"
#include "state/app_state.h"

namespace dz::state {

namespace asio = boost::asio;
using asio::awaitable;

namespace {

// Runs on the main executor: the unlocked rep and a current access token for it.
awaitable<std::optional<services::RepAccessToken>> connectorToken(
    std::weak_ptr<AppState> weak, std::shared_ptr<services::auth::AuthService> auth) {
  const auto repId = auth->unlockedRepId().get();
  if (!repId) co_return std::nullopt;
  if (auto self = weak.lock(); self && self->sessionHeld()) co_return std::nullopt;
  std::optional<std::string> token;
  try {
    token = co_await auth->accessToken(*repId);
  } catch (const services::auth::AuthError& error) {
    if (error.kind() != services::auth::AuthError::Kind::sessionExpired) throw;
    // The platform ended the rep's session: lock, so the rep signs in again.
    if (auto self = weak.lock()) self->lockCurrentRep();
    throw services::auth::AuthError::sessionExpired();
  }
  if (!token) co_return std::nullopt;
  co_return services::RepAccessToken{*repId, std::move(*token)};
}

}  // namespace

std::shared_ptr<engine::DarireruBackendConnectorProtocol> AppState::makeConnector() {
  const auto* endpoints = runtime().endpoints;
  return std::make_shared<services::connector::DazoruBackendConnector>(
      connectorTokenProvider(), *endpoints,
      [endpoints, preferences = ud] {
        return endpoints->isBackendConfigured(model::tenantSlug(*preferences));
      },
      [weak = weak_from_this()](const std::string& repId, bool allowed) {
        if (auto self = weak.lock()) self->applyCredentialClaims(repId, allowed);
      },
      runtime().http);
}

services::AccessTokenProvider AppState::connectorTokenProvider() {
  // Holds the sign-in model strongly and the state weakly; called on the engine's tasks, it
  // hops to the main executor before it reads the session.
  return [main = mainExecutor(), weak = weak_from_this(), auth = auth] {
    return asio::co_spawn(main, connectorToken(weak, auth), asio::use_awaitable);
  };
}

awaitable<void> AppState::start() {
  startingUp_ = true;
  storeLoadFailed.set(false);
  connector = makeConnector();

  std::exception_ptr purgeFailure;
  try {
    const auto dropped = co_await store->dropPurchaseInvoiceOpsIfNeeded();
    if (dropped >= 1) {
      showToast(std::to_string(dropped) +
                " فاتورة شراء لم تُرفع قبل التحديث — أعد إدخالها من صفحة المشتريات");
    }
  } catch (...) {
    purgeFailure = std::current_exception();
  }
  if (purgeFailure) {
    appStateLog().error("pending purchase-op purge failed: " +
                        engine::errorDescription(purgeFailure));
  }

  if (sessionReady.get()) co_await connectEngine(connector, *store);

  startWatchTasks();

  ud->remove(kLegacyCartsKey);
  std::exception_ptr demoFailure;
  try {
    co_await store->clearStaleDemoCartsIfNeeded();
  } catch (...) {
    demoFailure = std::current_exception();
  }
  if (demoFailure) {
    appStateLog().error("demo history purge failed: " + engine::errorDescription(demoFailure));
  }

  startReachabilityWatch();

  bool loaded = true;
  try {
    co_await initialLoad();
  } catch (...) {
    loaded = false;  // each store load logs its own failure
  }
  startingUp_ = false;
  if (loaded) {
    isStoreReady.set(true);
    retryPendingChequeUploads();
    retryPendingProductImages();
  } else {
    storeLoadFailed.set(true);
    showToast("تعذّر تحميل البيانات");
  }
}

void AppState::startReachabilityWatch() {
  // The monitor's source is started once; later starts only renew the subscription.
  if (!netMonitorStarted_) {
    netMonitor->start();
    netMonitorStarted_ = true;
  }
  auto lastDelivered = std::make_shared<std::optional<bool>>();
  auto sink = [weak = weak_from_this(), lastDelivered](bool value) {
    if (*lastDelivered == value) return;
    *lastDelivered = value;
    if (auto self = weak.lock()) {
      self->spawnMainTask([value](AppState& state) { return state.applyReachability(value); });
    }
  };
  netCancellable = netMonitor->reachable().observe(sink);
  // The subscription begins with the current value.
  sink(netMonitor->reachable().get());
}

awaitable<void> AppState::applyReachability(bool value) {
  reachable.set(value);
  if (!value) co_return;
  resumeSyncIfNeeded();
  refreshProductImages(true);
  if (lastLogoPath) refreshLogo(*lastLogoPath);
}

awaitable<void> AppState::initialLoad() {
  if (isStoreReady.get()) co_return;
  auto saved = co_await store->loadCarts();
  carts.set(std::move(saved.quantities));
  cartNotes.set(std::move(saved.notes));
  const auto settings = co_await store->loadSettings();
  applySyncedSettings(settings.empty() ? std::nullopt : std::optional(settings.front()));
  co_await applyOrderRowsInBackground(co_await store->loadOrders());
  co_await applyPaymentRowsInBackground(co_await store->loadPayments());
  queueCount.set(co_await store->pendingUploadCount());
  std::int64_t deadLetters = 0;
  try {
    deadLetters = co_await store->deadLetterCount();
  } catch (...) {
    // Not worth failing the load for: the count shows 0 until the next refresh.
  }
  pendingDeadLetterCount.set(deadLetters);
}

void AppState::retryStoreLoad() {
  if (!storeLoadFailed.get() || isStoreReady.get()) return;
  startUp_ = engine::spawnTask(
      mainExecutor(), [self = shared_from_this()]() -> awaitable<void> { co_await self->start(); });
}

}  // namespace dz::state
