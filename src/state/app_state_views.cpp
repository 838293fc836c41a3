// Read-only views over the app state's mirrors. Each call scans what it needs; nothing is cached.
#include <algorithm>

#include "model/money_sum.h"
#include "model/relative_day.h"
#include "model/time_zones.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"

namespace dz::state {

namespace {

// Answers questions about the app state by scanning its in-memory mirrors, with findIn turning a
// missing key into a null pointer instead of inserting it. Most results are copies, and a missing
// entry becomes an empty value, zero or nullopt. Customer ledgers are the exception to scanning
// anew: customerLedger keeps them in ledgerCache until the data or the day changes, and balance
// and balanceWouldPassBound build on it. The source of a cart line is resolved in steps, from its
// own override to the cart's source to storeLocationId(), and setLineSource is the one method here
// that changes observable state.
template <typename V>
const V* findIn(const std::map<std::string, V>& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? nullptr : &found->second;
}

}  // namespace

// Gives nullopt both when no agent is set and when the id is no longer on the roster, so an empty
// result does not prove that currentAgentId is empty.
std::optional<services::auth::EnrolledRep> AppState::currentAgent() const {
  const auto& id = currentAgentId.get();
  if (!id) return std::nullopt;
  for (const auto& rep : auth->enrolledReps().get()) {
    if (rep.id == *id) return rep;
  }
  return std::nullopt;
}

std::string AppState::repName(const std::string& repId) const {
  if (repId.empty()) return {};
  // The roster holds the unlocked rep too, so one scan serves both cases.
  for (const auto& rep : auth->enrolledReps().get()) {
    if (rep.id == repId) return rep.name;
  }
  return {};
}

std::optional<model::Shop> AppState::activeShop() const {
  const auto& index = model::catalogShopIndex();
  const auto found = index.find(activeTab.get());
  if (found == index.end()) return std::nullopt;
  return found->second;
}

AppState::Map<std::string, std::int64_t> AppState::activeCart() const {
  const auto* cart = findIn(carts.get(), activeTab.get());
  return cart ? *cart : Map<std::string, std::int64_t>{};
}

std::vector<model::Order> AppState::activeShopOrders() const {
  const auto* orders = findIn(sessionOrders.get(), activeTab.get());
  return orders ? *orders : std::vector<model::Order>{};
}

std::vector<model::Payment> AppState::activeShopPayments() const {
  const auto* payments = findIn(sessionPayments.get(), activeTab.get());
  return payments ? *payments : std::vector<model::Payment>{};
}

std::shared_ptr<const model::Ledger> AppState::customerLedger(const std::string& shopId) const {
  // The day is part of the cache key because the ledger is built relative to now(): the first call
  // after local midnight rebuilds it even if no order or payment has changed.
  const model::Instant startOfToday = model::startOfDay(now(), model::deviceTimeZone());
  // One mismatch drops the ledgers of all shops, not just the one asked for, since the versions
  // belong to whole mirrors.
  if (!ledgerCache || ledgerCache->ordersVersion != sessionOrders.version() ||
      ledgerCache->paymentsVersion != sessionPayments.version() ||
      ledgerCache->productsVersion != model::catalogProductsVersion() ||
      ledgerCache->startOfToday != startOfToday) {
    ledgerCache.emplace(LedgerCache{sessionOrders.version(), sessionPayments.version(),
                                    model::catalogProductsVersion(), startOfToday, {}});
  }
  // The new entry starts as a null pointer. If the ledger cannot be built it stays null, and later
  // calls return that null without trying again until the cache is dropped.
  const auto [entry, isNew] = ledgerCache->byShop.try_emplace(shopId);
  if (isNew) {
    // Named empties let the conditional expressions below bind to a reference; with a temporary in
    // their place, the shop's whole list would be copied.
    static const std::vector<model::Order> kNoOrders;
    static const std::vector<model::Payment> kNoPayments;
    const auto* orders = findIn(sessionOrders.get(), shopId);
    const auto* payments = findIn(sessionPayments.get(), shopId);
    auto ledger = buildCustomerLedger(orders ? *orders : kNoOrders,
                                      payments ? *payments : kNoPayments, now());
    if (ledger) entry->second = std::make_shared<const model::Ledger>(std::move(*ledger));
  }
  return entry->second;
}

// No value means that the ledger could not be built, which is not the same as a balance of 0.
std::optional<double> AppState::balance(const std::string& shopId) const {
  const auto ledger = customerLedger(shopId);
  if (!ledger) return std::nullopt;
  return ledger->balance;
}

// Tries the change on copies of the shop's orders and payments and reports whether a ledger can
// still be built from them. Neither the mirrors nor the cache see the trial data.
bool AppState::balanceWouldPassBound(const std::string& shopId,
                                     const LedgerChange& change) const {
  // A shop whose ledger already fails gives false, so the result is true only where the change
  // itself makes the difference.
  if (!customerLedger(shopId)) return false;
  const auto* mirroredOrders = findIn(sessionOrders.get(), shopId);
  const auto* mirroredPayments = findIn(sessionPayments.get(), shopId);
  std::vector<model::Order> orders = mirroredOrders ? *mirroredOrders : std::vector<model::Order>{};
  std::vector<model::Payment> payments =
      mirroredPayments ? *mirroredPayments : std::vector<model::Payment>{};
  change(orders, payments);
  return !buildCustomerLedger(orders, payments, now()).has_value();
}

// Counts units, not lines: 2 of one product and 3 of another give 5.
std::int64_t AppState::cart(const std::string& shopId) const {
  std::int64_t units = 0;
  if (const auto* lines = findIn(carts.get(), shopId)) {
    for (const auto& [productId, qty] : *lines) units += qty;
  }
  return units;
}

// The first matching condition wins, so the order of the checks is the priority. Online with an
// error and 5 queued entries gives 3, not 1; offline, a connection attempt gives 2 even if an
// error is recorded.
int AppState::syncPillState() const {
  if (online.get()) {
    if (lastSyncError->has_value()) return 3;
    if (queueCount.get() != 0) return 1;
    return 0;
  }
  if (connecting.get()) return 2;
  // Comes before the error check, so an error recorded earlier does not show while the server
  // cannot be reached.
  if (!reachable.get()) return 5;
  if (lastSyncError->has_value()) return 3;
  if (sessionReady.get()) return 4;
  return 5;
}

// Tries the tenant's bound location, then the first active one of type "store", then the first
// active one of whatever type. A bound location that is inactive or not synced is passed over, and
// the result is empty when nothing is active.
std::string AppState::storeLocationId() const {
  const auto& locations = syncedLocations.get();
  const std::string& bound = tenant->boundLocationId;
  if (!bound.empty()) {
    for (const auto& location : locations) {
      if (location.id == bound && location.isActive) return bound;
    }
  }
  for (const auto& location : locations) {
    if (location.isActive && location.type == "store") return location.id;
  }
  for (const auto& location : locations) {
    if (location.isActive) return location.id;
  }
  return {};
}

// Zero stands for an unknown product as well as for one without an entry at the store location.
std::int64_t AppState::storeStock(const std::string& productId) const {
  const auto* availability = findIn(availabilityByProduct.get(), productId);
  if (!availability) return 0;
  const auto* qty = findIn(availability->byLocation, storeLocationId());
  return qty ? *qty : 0;
}

std::string AppState::locationName(const std::string& locationId) const {
  for (const auto& location : syncedLocations.get()) {
    if (location.id == locationId) return location.name;
  }
  return {};
}

std::string AppState::activeCartSource(const std::optional<std::string>& shopId) const {
  const auto* chosen = findIn(cartSourceByShop.get(), shopId.value_or(activeTab.get()));
  // An empty stored choice counts as no choice and falls through to the store location.
  if (chosen && !chosen->empty()) return *chosen;
  return storeLocationId();
}

std::string AppState::lineSource(const std::string& productId,
                                 const std::optional<std::string>& shopId) const {
  // value_or returns a temporary; binding it to a const reference extends its life to the end of
  // the method.
  const std::string& shop = shopId.value_or(activeTab.get());
  if (const auto* overrides = findIn(lineSourceOverrideByShop.get(), shop)) {
    if (const auto* source = findIn(*overrides, productId)) return *source;
  }
  return activeCartSource(shop);
}

// Passing no location removes the line's override, so the line follows the cart's source again.
void AppState::setLineSource(const std::optional<std::string>& locationId,
                             const std::string& productId,
                             const std::optional<std::string>& shopId) {
  const std::string shop = shopId.value_or(activeTab.get());
  mutate(lineSourceOverrideByShop, [&](auto& byShop) {
    // Works on a copy, and operator[] adds an empty entry for a shop that had none. The erase
    // below removes it again if no override is left, so no shop keeps an empty map.
    auto overrides = byShop[shop];
    if (locationId) {
      overrides[productId] = *locationId;
    } else {
      overrides.erase(productId);
    }
    if (overrides.empty()) {
      byShop.erase(shop);
    } else {
      byShop[shop] = std::move(overrides);
    }
  });
}

// True as soon as one line asks for more than its own source holds. With 5 in the cart and rows of
// 2 and 2 at the source, 4 is less than 5, so the cart is short.
bool AppState::cartHasStockShortage(const std::optional<std::string>& shopId) const {
  const std::string& shop = shopId.value_or(activeTab.get());
  const auto* lines = findIn(carts.get(), shop);
  if (!lines) return false;
  for (const auto& [productId, qty] : *lines) {
    if (qty <= 0) continue;
    const std::string source = lineSource(productId, shop);
    // Without a known source there is no stock to compare with, so the line is not reported as
    // short.
    if (source.empty()) continue;
    std::int64_t stock = 0;
    // Adds up all matching rows, since nothing here limits a product to one row per location; with
    // no row the stock is 0 and the line counts as short.
    for (const auto& row : inventoryCache.get()) {
      if (row.productId == productId && row.locationId == source) stock += row.qty;
    }
    if (stock < qty) return true;
  }
  return false;
}

}  // namespace dz::state
