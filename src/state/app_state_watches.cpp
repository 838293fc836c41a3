// The watch tasks of the catalogue, stock and settings mirrors, their appliers, the store-logo
// refresh and the product-image refresh.
#include <exception>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"
#include "model/registries.h"
#include "model/unicode_text.h"
#include "state/app_state.h"
#include "state/order_grouping.h"
#include "state/watch_loop.h"
#include "store/fifo.h"

namespace dz::state {

namespace asio = boost::asio;

namespace {

// The reorder level syncedInventory carries for every product.
constexpr std::int64_t kInventoryReorder = 24;

// Categories stored without a colour get one from their name.
model::Category categoryOf(const store::SyncedCategory& row) {
  model::Category category{row.key, row.name, row.colorL, row.colorC, row.colorH};
  // All three parts must be zero to count as no colour; a single non-zero part keeps the stored
  // values as they are.
  if (row.colorL == 0 && row.colorC == 0 && row.colorH == 0) {
    category.l = 0.55;
    category.c = 0.12;
    // The remainder keeps the hue between 0 and 359. It depends on the name alone, so a category
    // keeps its hue from one sync to the next and may change it when renamed.
    category.h = static_cast<double>(model::unicodeScalarSum(row.name) % 360);
  }
  return category;
}

// Stock and reorder point are not carried over: applyCatalogRows puts the reorder points in
// reorderByProduct, and refreshProductStock writes stock into syncedProducts.
model::Product productOf(const store::SyncedProduct& row) {
  return model::Product{
      .name = row.name,
      .brand = row.brand,
      .cat = row.categoryKey,
      .pack = row.pack,
      .unit = row.unit,
      .price = row.price,
      .abbr = row.abbr,
      .barcode = row.barcode,
      .productId = row.id,
      .imagePath = row.imagePath,
      .unreadable = row.unreadable,
  };
}

// The first active location of type "store", else the first active one; "" when none is.
std::string defaultLocation(const std::vector<store::SyncedLocation>& locations) {
  // Two passes are needed so that an active warehouse early in the list does not win over an
  // active store further down. Within a pass, list order decides.
  for (const auto& location : locations) {
    if (location.isActive && location.type == "store") return location.id;
  }
  for (const auto& location : locations) {
    if (location.isActive) return location.id;
  }
  return {};
}

// Counts one more watch in `generation` and returns its applier: rows reach `apply` only while
// no later watch of the same count has started.
template <typename Row>
auto appliedWhileLatest(AppState& state, std::uint64_t AppState::*generation,
                        void (AppState::*apply)(std::vector<Row>)) {
  // The run functions are plain functions that return the loop's awaitable, so the count goes up
  // as soon as the task calls one. If the first watch took 1 and a restart raises the count to 2,
  // rows still coming from the first no longer match and are dropped.
  const std::uint64_t started = ++(state.*generation);
  return [started, generation, apply](AppState& self, std::vector<Row> rows) {
    if (started == self.*generation) (self.*apply)(std::move(rows));
  };
}

}  // namespace

// ---- Starting the tasks

void AppState::startWatchTask(TaskSlot& slot, asio::awaitable<void> (AppState::*body)()) {
  // Cancels whatever the slot holds before replacing it, so a slot refers to one watch at a time.
  // Cancelling does not take back rows already on their way, which is why the catalogue and lot
  // watches also carry a generation count.
  if (slot) slot->cancel();
  // The state owns the slot, so the waiting task holds it only weakly. Once locked, `self` stays
  // in the coroutine frame and keeps the state alive while its member coroutine runs. The state
  // must be owned by a shared_ptr, or the lock fails and the task ends at once.
  std::weak_ptr<AppState> weak = weak_from_this();
  slot = engine::spawnTask(mainExecutor(), [weak, body]() -> asio::awaitable<void> {
    auto self = weak.lock();
    if (!self) co_return;
    co_await ((*self).*body)();
  });
}

void AppState::restartWatchWithLoad(TaskSlot& slot, engine::Published<SyncLoad>& load,
                                    asio::awaitable<void> (AppState::*body)()) {
  // Cancelled before the load state changes, so whoever reacts to `loading` finds the old watch
  // already told to stop.
  if (slot) slot->cancel();
  load.set(SyncLoad::loading);
  startWatchTask(slot, body);
}

void AppState::restartCatalogWatch() {
  restartWatchWithLoad(catalogSyncTask, catalogLoad, &AppState::runCatalogSync);
}

void AppState::restartCategoryWatch() {
  restartWatchWithLoad(categorySyncTask, categoryLoad, &AppState::runCategorySync);
}

void AppState::restartCustomerWatch() {
  restartWatchWithLoad(customerSyncTask, customerLoad, &AppState::runCustomerSync);
}

// Leaves catalogLoad alone, so a product write does not put the catalogue back to loading. Without
// an earlier watch it does nothing; otherwise the new watch raises the generation and rows read
// before the write are turned away.
void AppState::rereadCatalogAfterWrite() {
  if (catalogSyncTask) startWatchTask(catalogSyncTask, &AppState::runCatalogSync);
}

// A second call replaces every watch, because each start cancels its slot first. The catalogue,
// customer and category watches go through their restart functions because they also reset a load
// state.
void AppState::startWatchTasks() {
  restartCatalogWatch();
  startWatchTask(locationSyncTask, &AppState::runLocationSync);
  startWatchTask(inventoryCacheSyncTask, &AppState::runInventoryCacheSync);
  startWatchTask(lotSyncTask, &AppState::runLotSync);
  restartCustomerWatch();
  restartCategoryWatch();
  startWatchTask(tierSyncTask, &AppState::runTierSync);
  startWatchTask(routeSyncTask, &AppState::runRouteSync);
  startWatchTask(settingsSyncTask, &AppState::runSettingsSync);
  startWatchTask(orderSyncTask, &AppState::runOrderSync);
  startWatchTask(paymentSyncTask, &AppState::runPaymentSync);
}

// ---- The loops

asio::awaitable<void> AppState::runCatalogSync() {
  // Replaced after a product write: the old watch may still hand over rows read before it.
  return watchLoop(&store::CommerceStore::watchProducts,
                   appliedWhileLatest(*this, &AppState::catalogWatchGeneration_,
                                      &AppState::applyCatalogRows),
                   {"catalog", "تعذّر مزامنة الكتالوج", &catalogLoad});
}

asio::awaitable<void> AppState::runLocationSync() {
  return watchLoop(&store::CommerceStore::watchLocations, &AppState::applyLocationRows,
                   {"location"});
}

asio::awaitable<void> AppState::runInventoryCacheSync() {
  return watchLoop(&store::CommerceStore::watchInventory, &AppState::applyInventoryCacheRows,
                   {"inventory cache"});
}

asio::awaitable<void> AppState::runLotSync() {
  // Replaced after a sale's commit: the old watch may still hand over rows read before it.
  return watchLoop(&store::CommerceStore::watchLots,
                   appliedWhileLatest(*this, &AppState::lotWatchGeneration_,
                                      &AppState::applyLotRows),
                   {"inventory lots"});
}

asio::awaitable<void> AppState::runCategorySync() {
  return watchLoop(&store::CommerceStore::watchCategories, &AppState::applyCategoryRows,
                   {"category", "تعذّر مزامنة التصنيفات", &categoryLoad});
}

asio::awaitable<void> AppState::runTierSync() {
  return watchLoop(&store::CommerceStore::watchPricingTiers, &AppState::applyTierRows,
                   {"pricing-tier"});
}

asio::awaitable<void> AppState::runRouteSync() {
  return watchLoop(&store::CommerceStore::watchRoutes, &AppState::applyRouteRows, {"route"});
}

asio::awaitable<void> AppState::runSettingsSync() {
  return watchLoop(
      &store::CommerceStore::watchSettings,
      +[](AppState& self, std::vector<store::SyncedSettings> rows) {
        // Only the first row is used. An empty result becomes nullopt, which applySyncedSettings
        // ignores, so the settings in use stay in force.
        self.applySyncedSettings(rows.empty() ? std::nullopt
                                              : std::optional(std::move(rows.front())));
      },
      {"settings"});
}

// ---- Appliers

void AppState::applyCatalogRows(std::vector<store::SyncedProduct> rows) {
  Map<std::string, std::int64_t> reorder;
  std::vector<model::Product> products;
  products.reserve(rows.size());
  for (const auto& row : rows) {
    // On a repeated id the first row's reorder point stays, while `products` still receives every
    // row.
    reorder.try_emplace(row.id, row.reorderPoint);
    products.push_back(productOf(row));
  }
  // Read here because `rows` is moved away on the next line.
  const bool any = !rows.empty();
  syncedProducts.set(std::move(rows));
  reorderByProduct.set(std::move(reorder));
  model::setCatalogProducts(std::move(products));
  // Replacing the rows discarded the stock filled in earlier, so it is filled again from the
  // availability already held.
  refreshProductStock();
  // Runs the cached rows through the inventory applier again so that its derived maps and the new
  // products agree. The parameter is taken by value, so the cache can be overwritten with its own
  // contents.
  applyInventoryCacheRows(inventoryCache.get());
  objectChanged();

  // The migration waits for the first batch that holds products. The flag is set before the
  // coroutine is spawned, so a further batch arriving before it runs cannot start a second one.
  if (any && !legacyLedgerMigrationStarted) {
    legacyLedgerMigrationStarted = true;
    std::weak_ptr<AppState> weak = weak_from_this();
    asio::co_spawn(
        mainExecutor(),
        [weak]() -> asio::awaitable<void> {
          if (auto self = weak.lock()) co_await self->runLegacyLedgerMigration();
        },
        asio::detached);
  }
  refreshProductImages(false);
}

void AppState::refreshProductStock() {
  if (syncedProducts->empty()) return;
  const std::string location = storeLocationId();
  // The first inventory row of each product at the sales location, found in one pass: the
  // catalogue and the cache both hold a row per product, and this runs after every sale.
  std::unordered_map<std::string_view, const std::string*> rowIdAtLocation;
  // The lookup keys and values point into the rows of inventoryCache, so the cache must not change
  // before the edit below is done. Without a sales location the lookup stays empty.
  if (!location.empty()) {
    for (const auto& row : inventoryCache.get()) {
      // try_emplace keeps the first row when a product has several at this location.
      if (row.locationId == location) rowIdAtLocation.try_emplace(row.productId, &row.id);
    }
  }
  const auto& availability = availabilityByProduct.get();
  syncedProducts.edit([&](std::vector<store::SyncedProduct>& products) {
    for (auto& product : products) {
      const auto found = availability.find(product.id);
      // Stock is the total over all locations, unlike inventoryId, which belongs to the sales
      // location. A product without availability drops to 0 instead of keeping its old figure.
      product.stock = found == availability.end() ? 0 : found->second.totalQty;
      const auto row = rowIdAtLocation.find(product.id);
      // Without a row at the sales location the product keeps the inventoryId it already has.
      if (row != rowIdAtLocation.end()) product.inventoryId = *row->second;
    }
  });
}

void AppState::applyInventoryCacheRows(std::vector<store::InventoryCacheRow> rows) {
  // Computed before `rows` is moved into the cache.
  auto availability = store::computeAvailability(rows);
  inventoryCache.set(std::move(rows));
  const std::string location = storeLocationId();
  Map<std::string, model::InvInfo> inventory;
  for (const auto& [productId, entry] : availability) {
    // With 4 in "van", 5 in "shop" and "shop" as the sales location, the product gets InvInfo{0,
    // 5, 24}. A product held only elsewhere still gets an entry, with 0.
    const auto held = entry.byLocation.find(location);
    inventory.emplace(productId,
                      model::InvInfo{0, held == entry.byLocation.end() ? 0 : held->second,
                                     kInventoryReorder});
  }
  // Moved only after the loop, which reads from it, and before refreshProductStock, which reads
  // the published map.
  availabilityByProduct.set(std::move(availability));
  syncedInventory.set(std::move(inventory));
  refreshProductStock();
  objectChanged();
}

void AppState::applyLocationRows(std::vector<store::SyncedLocation> rows) {
  syncedLocations.set(std::move(rows));
  // Has to follow the set above, since the default is picked from the published list.
  bindDefaultLocationIfNeeded();
  objectChanged();
}

// Fills in only a missing binding; a bound id is left alone even when its location is inactive or
// unknown. If no location is active the tenant stays unbound, and the next batch of locations
// tries again.
void AppState::bindDefaultLocationIfNeeded() {
  if (!tenant->boundLocationId.empty()) return;
  std::string picked = defaultLocation(syncedLocations.get());
  if (picked.empty()) return;
  mutate(tenant, [&](model::TenantSettings& t) { t.boundLocationId = std::move(picked); });
}

// Rows from a replaced watch are stopped by the wrapper in runLotSync, so the list can simply be
// replaced whole.
void AppState::applyLotRows(std::vector<store::InventoryLotRow> rows) {
  inventoryLots.set(std::move(rows));
}

void AppState::applyCategoryRows(std::vector<store::SyncedCategory> rows) {
  std::vector<model::Category> categories;
  categories.reserve(rows.size());
  // Built while `rows` is still intact; the next line moves it into the published list.
  for (const auto& row : rows) categories.push_back(categoryOf(row));
  syncedCategories.set(std::move(rows));
  model::setCatalogCategories(std::move(categories));
  objectChanged();
}

void AppState::applyTierRows(std::vector<store::SyncedTier> rows) {
  Map<std::string, std::string> names;
  for (auto& row : rows) {
    // Rows without a key are skipped, and the first name wins for a repeated key. The whole map is
    // replaced, so a tier missing from the batch disappears.
    if (!row.key.empty()) names.try_emplace(std::move(row.key), std::move(row.name));
  }
  tierNameByKey.set(std::move(names));
}

void AppState::applyRouteRows(std::vector<store::SyncedRoute> rows) {
  Map<std::string, std::string> names;
  for (auto& row : rows) {
    if (!row.id.empty()) names.try_emplace(std::move(row.id), std::move(row.name));
  }
  routeNameById.set(std::move(names));
}

// An unknown or unnamed tier shows its key: "gold" without a row gives "gold". routeName differs
// here and gives empty text for an unknown id.
std::string AppState::tierName(const std::string& key) const {
  if (key.empty()) return {};
  const auto found = tierNameByKey->find(key);
  if (found != tierNameByKey->end() && !found->second.empty()) return found->second;
  return key;
}

std::string AppState::routeName(const std::string& id) const {
  if (id.empty()) return {};
  const auto found = routeNameById->find(id);
  return found == routeNameById->end() ? std::string() : found->second;
}

void AppState::applySyncedSettings(const std::optional<store::SyncedSettings>& row) {
  if (!row) return;
  commerceSettings.set(row);
  // Both formats are copied before the tenant is replaced, as the comparisons below need the old
  // values. Orders and payments are rebuilt only when their own format changed.
  const std::string orderFormat = tenant->orderNumberFormat;
  const std::string paymentFormat = tenant->paymentNumberFormat;
  tenant.set(tenant->applyingSyncedSettings(*row));
  if (tenant->orderNumberFormat != orderFormat) {
    sessionOrders.edit([this](auto& orders) {
      // Works from the order numbers kept from the last order rows, so a new format applies at
      // once without waiting for the order watch.
      renumberOrders(orders, lastOrderNumbers, tenant->orderNumberFormat);
    });
  }
  if (tenant->paymentNumberFormat != paymentFormat) {
    sessionPayments.set(groupPaymentRows(lastPaymentRows, tenant->paymentNumberFormat));
  }
  // Called for every settings row, even with an unchanged path, so a logo whose fetch failed gets
  // another try.
  applyLogoPath(row->logoPath);
}

// ---- Logo

void AppState::applyLogoPath(const std::string& path) {
  // Compared before lastLogoPath is overwritten on the next line.
  const bool changed = lastLogoPath != path;
  lastLogoPath = path;
  if (changed) {
    logoData.set(std::nullopt);
    // Without this reset, going from logo A to B and back to A before B loads would leave no logo:
    // the data is cleared, yet refreshLogo would take A as loaded.
    loadedLogoPath.reset();
  }
  refreshLogo(path);
}

void AppState::refreshLogo(const std::string& path) {
  // An empty path ends here, after applyLogoPath has already removed the old logo.
  if (!sessionReady.get() || path.empty()) return;
  if (loadedLogoPath == path) return;
  std::weak_ptr<AppState> weak = weak_from_this();
  std::weak_ptr<services::CommerceLogoStore> logos = commerceLogos;
  asio::co_spawn(
      mainExecutor(),
      [weak, logos, path]() -> asio::awaitable<void> {
        // Only the store is held during the fetch. The state is locked afterwards, so a slow
        // answer does not keep it alive.
        auto store = logos.lock();
        if (!store) co_return;
        auto bytes = co_await store->logo(path);
        auto self = weak.lock();
        // A stale answer (the synced path moved on while it was fetched) is dropped.
        if (!self || !bytes || self->lastLogoPath != path) co_return;
        self->logoData.set(std::move(bytes));
        // Recorded only together with the bytes, so after a failed fetch the next call tries
        // again.
        self->loadedLogoPath = path;
      },
      asio::detached);
}

// ---- Product images

void AppState::refreshProductImages(bool force) {
  if (!sessionReady.get()) return;
  std::vector<services::ImageRef> refs;
  // A set, so reordered or repeated rows compare equal and only a changed id or path counts as
  // new. Changes of stock or price start nothing.
  std::set<std::pair<std::string, std::string>> set;
  for (const auto& product : syncedProducts.get()) {
    refs.push_back({product.id, product.imagePath});
    set.emplace(product.id, product.imagePath);
  }
  if (!force && set == lastImageRefs) return;

  if (reachable.get()) {
    // Remembered when the download starts, not when it ends, so trying the same references again
    // takes `force`.
    lastImageRefs = std::move(set);
    std::weak_ptr<services::ProductImageStore> images = productImages;
    imagePrecacher().start(std::move(refs), [images](const std::string& id,
                                                     const std::string& imagePath) {
      // If the image store is gone, the answer is that the image is not cached.
      auto store = images.lock();
      return store && store->isCachedOnDisk(id, imagePath);
    });
    return;
  }

  // Offline: count what is missing, download nothing. Images the platform said it does not have
  // are not counted as missing.
  const auto candidates = services::nonEmptyImageRefs(refs);
  const auto& known404 = imagePrecacher().known404();
  std::int64_t missing = 0;
  for (const auto& ref : candidates) {
    if (productImages->isCachedOnDisk(ref.productId, ref.imagePath)) continue;
    // The key joins id and path, such as "p1|a.png", so a new path for the same product is counted
    // again.
    if (known404.contains(ref.productId + "|" + ref.imagePath)) continue;
    ++missing;
  }
  // The total includes cached images and known 404s: of 10 candidates with 6 cached and 1 known
  // 404, the total is 10 and 3 remain.
  imageCacheTotal.set(static_cast<std::int64_t>(candidates.size()));
  imageCacheRemaining.set(missing);
  lastImageRefs = std::move(set);
}

}  // namespace dz::state
