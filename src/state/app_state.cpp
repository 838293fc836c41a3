/*
 * Sets up the app's shared state and keeps its saved parts in step with the preferences.
 * Construction builds the sign-in model and the stores, then restores saved values; create
 * attaches the observers only after that, so restoring writes nothing back, and may then start the
 * state. From then on, assigning an observed property saves it synchronously, and for the tenant,
 * the logo and the console mode also updates a process-wide copy. The rest are per-shop catalog
 * choices looked up by the active tab, toasts that remove themselves, and an image precacher made
 * on first use.
 */
#include "state/app_state.h"

#include <algorithm>
#include <exception>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <nlohmann/json.hpp>

#include "engine/async/cancellation.h"
#include "model/base64.h"
#include "model/day_text.h"
#include "model/tenant_slug.h"
#include "services/auth/http_session_transport.h"
#include "services/auth/http_token_endpoint.h"
#include "services/auth/stub_token_endpoint.h"

namespace dz::state {

namespace asio = boost::asio;

namespace {

// One flag for the whole process, off until a console mode is assigned. The consoleMode observer
// writes it and moveModeActive reads it, so code without an AppState at hand can ask.
bool& moveModeFlag() {
  static bool active = false;
  return active;
}

// The sign-in model, with the live token endpoint when this build has a backend for the
// effective tenant and the offline one otherwise.
std::shared_ptr<services::auth::AuthService> makeAuth(const AppRuntime& runtime) {
  const auto& preferences = runtime.preferences;
  std::shared_ptr<services::auth::TokenEndpoint> endpoint;
  if (runtime.endpoints->isBackendConfigured(model::tenantSlug(*preferences))) {
    endpoint = std::make_shared<services::auth::HTTPTokenEndpoint>(
        std::make_shared<services::auth::HttpSessionTokenTransport>(runtime.http),
        *runtime.endpoints, preferences, runtime.deviceName);
  } else {
    endpoint = std::make_shared<services::auth::StubTokenEndpoint>();
  }
  // Copied so that the clock closure below does not depend on `runtime`, which the constructor
  // moves from later.
  auto now = runtime.now;
  return services::auth::AuthService::create({
      .mainExecutor = runtime.mainExecutor,
      .endpoint = std::move(endpoint),
      .keychain = runtime.keychain,
      .preferences = preferences,
      .endpoints = runtime.endpoints,
      .webLogin = runtime.webLogin,
      .now = [now] {
        return std::chrono::duration<double>(now().time_since_epoch()).count();
      },
  });
}

// The unlocked rep's id and access token, read on the main executor; nothing when no rep is
// unlocked, the rep has no token, or the token request fails (the failure is not passed on).
asio::awaitable<std::optional<services::RepAccessToken>> unlockedRepToken(
    std::weak_ptr<services::auth::AuthService> weakAuth) {
  // Only a weak reference comes in, so a token provider does not keep the sign-in model alive.
  // This strong one holds it across the wait for the token.
  auto auth = weakAuth.lock();
  if (!auth) co_return std::nullopt;
  // A copy, since another rep may be unlocked while the token request is pending: the result pairs
  // the token with the id it was asked for.
  const std::optional<std::string> repId = auth->unlockedRepId().get();
  if (!repId) co_return std::nullopt;
  std::optional<std::string> token;
  try {
    token = co_await auth->accessToken(*repId);
  } catch (...) {
    co_return std::nullopt;
  }
  if (!token) co_return std::nullopt;
  co_return services::RepAccessToken{*repId, *token};
}

// What the image and logo stores need of the platform: the token provider above (it hops to the
// main executor first), the lock-guarded reachability flag, and the backend test.
services::PlatformAccess platformAccess(const AppRuntime& runtime,
                                        const services::NetworkMonitor& monitor,
                                        const std::shared_ptr<services::auth::AuthService>& auth) {
  const auto main = runtime.mainExecutor;
  std::weak_ptr<services::auth::AuthService> weakAuth = auth;
  // A raw pointer, kept by the backend test below, so the endpoints must outlive the stores that
  // receive this access.
  const auto* endpoints = runtime.endpoints;
  auto preferences = runtime.preferences;
  return services::PlatformAccess{
      .tokenProvider =
          [main, weakAuth] {
            // Runs the coroutine on the main executor, where the sign-in model is read, while the
            // caller waits and then resumes on its own executor.
            return asio::co_spawn(main, unlockedRepToken(weakAuth), asio::use_awaitable);
          },
      .reachable = [flag = monitor.flag()] { return flag->get(); },
      .backendConfigured =
          [endpoints, preferences] {
            // Evaluated at each call, so a changed tenant preference counts at once. The base URL
            // below is by contrast copied one time, when the access is built.
            return endpoints->isBackendConfigured(model::tenantSlug(*preferences));
          },
      .platformBaseURL = std::string(runtime.endpoints->platformBaseURL().buffer()),
      .session = runtime.http,
  };
}

// Gives the logo's raw bytes in a string, or nothing when none is stored or the stored text is not
// valid Base64.
std::optional<std::string> restoreLogo(const platform::Preferences& preferences) {
  const auto stored = preferences.getString(kTenantLogoKey);
  if (!stored) return std::nullopt;
  auto bytes = model::base64Decode(*stored);
  if (!bytes) return std::nullopt;
  return std::string(bytes->begin(), bytes->end());
}

}  // namespace

bool moveModeActive() { return moveModeFlag(); }

// Created on the first call and shared from then on.
const platform::Log& appStateLog() {
  static const platform::Log log("dazoru.platform.commerce", "AppState");
  return log;
}

// Members are initialized in the order the class declares them, not in the order of this list.
// runtime_ moves `runtime` away, so it has to be declared after the members that read it, and
// netMonitor and auth before the two image stores that use them.
AppState::AppState(Private, AppRuntime runtime, std::shared_ptr<store::CommerceStore> commerceStore)
    : ud(runtime.preferences),
      netMonitor(std::make_unique<services::NetworkMonitor>(runtime.mainExecutor,
                                                            std::move(runtime.reachability))),
      auth(makeAuth(runtime)),
      productImages(services::ProductImageStore::create(runtime.mainExecutor,
                                                        platformAccess(runtime, *netMonitor, auth),
                                                        runtime.imageCodec,
                                                        runtime.applicationSupport)),
      commerceLogos(services::CommerceLogoStore::create(runtime.mainExecutor,
                                                        platformAccess(runtime, *netMonitor, auth),
                                                        runtime.applicationSupport)),
      store(std::move(commerceStore)),
      productImagePending(runtime.applicationSupport),
      runtime_(std::move(runtime)) {
  // Restore the preferences. Nothing here writes them: the observers are attached afterwards.
  tenant.set(model::restoreTenantSettings(*ud));
  // Published by hand, as the observer that otherwise does this is not attached yet. The same
  // holds for the logo below.
  model::TenantSettings::setCurrent(tenant.get());

  logoData.set(restoreLogo(*ud));
  model::TenantSettings::setCurrentLogo(logoData.get());

  activeTab.set(ud->getString(kActiveTabKey).value_or(""));
  // The open tabs start as just the restored active one, or stay as they are when no tab was
  // saved.
  if (!activeTab->empty()) openTabs.set({activeTab.get()});

  lastSync.set(ud->getString(kLastSyncKey).value_or(kNeverSynced));
  stampDraftOrderDate();

  const auto mode = ud->getString(kLastFulfillmentModeKey);
  // Both a missing and an unreadable saved mode fall back to van.
  draftFulfillmentMode.set(mode ? model::parseFulfillmentMode(*mode).value_or(
                                      model::FulfillmentMode::van)
                                : model::FulfillmentMode::van);

  if (const auto sort = ud->getString(kCatalogSortKey)) {
    // Text that does not parse leaves the sort at its initial value.
    if (const auto parsed = model::parseCatalogSort(*sort)) persistedCatalogSort = *parsed;
  }
}

std::shared_ptr<AppState> AppState::create(AppRuntime runtime,
                                           std::shared_ptr<store::CommerceStore> store,
                                           bool autoStart) {
  // The observers come after construction so that they miss the restoring assignments. Shared
  // ownership from the start is also what lets showToast call shared_from_this.
  auto state = std::make_shared<AppState>(Private{}, std::move(runtime), std::move(store));
  state->attachObservers();
  if (autoStart) {
    // The closure holds the state strongly, so it outlives its own start-up work. Without
    // autoStart, start() is left to the caller.
    state->startUp_ = engine::spawnTask(
        state->mainExecutor(), [state]() -> asio::awaitable<void> { co_await state->start(); });
  }
  return state;
}

void AppState::attachObservers() {
  // Each observer runs synchronously inside the assignment, on the main executor, while the
  // object is alive (its connections go with it), so a raw `this` is safe here.
  observers_.emplace_back(tenant.observe([this](const auto& value) { persistTenant(value); }));
  observers_.emplace_back(logoData.observe([this](const auto& value) { persistLogoData(value); }));
  observers_.emplace_back(openTabs.observe([this](const std::vector<std::string>& tabs) {
    ud->set(kOpenTabsKey, nlohmann::json(tabs));
  }));
  observers_.emplace_back(activeTab.observe([this](const std::string& id) {
    ud->set(kActiveTabKey, id);
  }));
  observers_.emplace_back(lastSync.observe([this](const std::string& text) {
    ud->set(kLastSyncKey, text);
  }));
  observers_.emplace_back(canPurchase.observe([this](bool allowed) {
    // Saved under the rep signed in at the moment of the assignment, so currentAgentId has to be
    // set before canPurchase. With no rep nothing is saved.
    if (const auto& rep = currentAgentId.get()) ud->set(kCanPurchaseKeyPrefix + *rep, allowed);
  }));
  // A new lot mirror was read after the commits so far: the lots of committed sales show in it.
  observers_.emplace_back(inventoryLots.observe([this](const auto&) {
    // Takes not yet committed stay, because the new mirror cannot contain them.
    std::erase_if(heldLotTakes_, [](const HeldLotTake& take) { return take.committed; });
  }));
  observers_.emplace_back(consoleMode.observe([](ConsoleMode mode) {
    moveModeFlag() = mode == ConsoleMode::move;
  }));
}

// Publishes the settings before saving them.
void AppState::persistTenant(const model::TenantSettings& value) {
  model::TenantSettings::setCurrent(value);
  model::persistTenantSettings(*ud, value);
}

void AppState::persistLogoData(const std::optional<std::string>& value) {
  model::TenantSettings::setCurrentLogo(value);
  if (value) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(value->data());
    // Stored as Base64 because the logo is arbitrary bytes and the preference is text; restoreLogo
    // reverses it. Clearing the logo removes the key, so the next start finds none.
    ud->set(kTenantLogoKey, model::base64Encode({bytes, value->size()}));
  } else {
    ud->remove(kTenantLogoKey);
  }
}

std::string AppState::catalogSearch() const {
  const auto& byShop = catalogSearchByShop.get();
  const auto found = byShop.find(activeTab.get());
  return found == byShop.end() ? std::string() : found->second;
}

std::string AppState::catalogCategory() const {
  const auto& byShop = catalogCategoryByShop.get();
  const auto found = byShop.find(activeTab.get());
  return found == byShop.end() ? std::string("all") : found->second;
}

model::CatalogSort AppState::catalogSort() const {
  const auto& byShop = catalogSortByShop.get();
  const auto found = byShop.find(activeTab.get());
  // A shop without a choice of its own follows the sort last picked in any shop.
  return found == byShop.end() ? persistedCatalogSort : found->second;
}

void AppState::setCatalogSort(model::CatalogSort sort) {
  // Sets the active shop's own sort and the common fallback. If shop A picks a sort, shop B shows
  // it too until B has an entry, and so does the next start of the app.
  mutate(catalogSortByShop, [&](auto& byShop) { byShop[activeTab.get()] = sort; });
  persistedCatalogSort = sort;
  ud->set(kCatalogSortKey, std::string(model::toString(sort)));
}

void AppState::showToastOnce(const std::string& text) {
  const auto& shown = toasts.get();
  // Compares with the toasts on screen only, so the same text can appear again once the earlier
  // one has gone.
  if (std::any_of(shown.begin(), shown.end(), [&](const model::Toast& t) { return t.msg == text; }))
    return;
  showToast(text);
}

void AppState::showToast(const std::string& text) {
  model::Toast toast(text);
  // Taken before the toast is moved into the list. Removal goes by this id, so of two toasts with
  // equal text each leaves at its own time.
  const model::Uuid id = toast.id;
  // Edited in place: adding or removing a toast does not copy the list.
  toasts.edit([&](auto& list) { list.push_back(std::move(toast)); });
  // Holds the object strongly for the toast's short life; nothing cancels it.
  auto removal = [](std::shared_ptr<AppState> self, model::Uuid id) -> asio::awaitable<void> {
    try {
      co_await self->sleeper().sleep(kToastLifetime);
    } catch (const engine::CancellationError&) {
      // Removed all the same.
    }
    self->toasts.edit([&](auto& list) {
      std::erase_if(list, [&](const model::Toast& t) { return t.id == id; });
    });
  };
  // The state and id are passed as arguments because arguments live in the coroutine's frame. The
  // lambda object is gone when this method returns, so captures would dangle during the sleep.
  asio::co_spawn(mainExecutor(), removal(shared_from_this(), id), asio::detached);
}

services::ProductImagePrecacher& AppState::imagePrecacher() {
  if (!imagePrecacher_) {
    // The state owns the precacher, so its callbacks hold weak references; strong ones would form
    // a cycle and neither would be freed.
    std::weak_ptr<AppState> weak = weak_from_this();
    std::weak_ptr<services::ProductImageStore> images = productImages;
    imagePrecacher_ = services::ProductImagePrecacher::create(
        mainExecutor(),
        [images](std::string productId, std::string imagePath)
            -> asio::awaitable<services::ImagePrefetchOutcome> {
          auto store = images.lock();
          // An image store that has already gone counts as a failed prefetch.
          if (!store) co_return services::ImagePrefetchOutcome::failed;
          co_return co_await store->prefetch(std::move(productId), std::move(imagePath));
        },
        4,
        [weak](int total, int remaining) {
          // Progress that arrives after the state has gone is dropped.
          if (auto self = weak.lock()) {
            self->imageCacheTotal.set(total);
            self->imageCacheRemaining.set(remaining);
          }
        });
  }
  return *imagePrecacher_;
}

}  // namespace dz::state
