// Carts and open customer tabs: in-memory edits first, then the save on the customer's write
// chain, with the rollbacks a failed save calls for.
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "engine/async/task_handle.h"
#include "engine/db/darireru_error.h"
#include "model/money_amount.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/cart_rules.h"
#include "state/map_entry.h"
#include "state/order_texts.h"

namespace dz::state {
namespace {

constexpr const char* kWalkInKey = "";
constexpr const char* kCartSaveFailed = "تعذّر حفظ السلة";
constexpr const char* kCartCleared = "تم تفريغ السلة";

using Quantities = std::map<std::string, std::int64_t>;
using Notes = std::map<std::string, std::string>;

// Whether `cart` at the customer's prices (`overrides` over the catalogue's) holds only amounts
// of money (model::cartAmountsHeld); the order discount is checked where it is set.
bool cartHeld(const Quantities& cart, const std::map<std::string, double>& overrides) {
  const auto& catalogue = model::catalogProductIndex();
  std::vector<model::HeldLine> lines;
  lines.reserve(cart.size());
  for (const auto& [productId, qty] : cart) {
    if (qty <= 0) continue;
    const auto product = catalogue.find(productId);
    const auto override = overrides.find(productId);
    const std::optional<double> list =
        product == catalogue.end() ? std::optional(0.0) : product->second.price;
    if (!list) {
      // A catalogue price that cannot be read holds no figure to bound; the line shows none and
      // its placement is refused. A price typed over it is still held to the bound.
      if (override != overrides.end()) lines.push_back({override->second, override->second, qty});
      continue;
    }
    lines.push_back({*list, override == overrides.end() ? *list : override->second, qty});
  }
  return model::cartAmountsHeld(lines, 0);
}

// Runs after the failure steps of a cart save; `rolledBack` tells whether the old cart was put
// back (nothing had changed it since the save was queued).
using AfterFailedSave = std::function<void(AppState&, bool rolledBack)>;

// persistCart with an extra step after a failed save.
void persistCartThen(AppState& state, const std::string& shopId, Quantities cart, Notes notes,
                     AfterFailedSave afterFailure) {
  if (!state.isStoreReady.get()) return;
  Quantities oldCart = entryOr(state.carts.get(), shopId);
  Notes oldNotes = entryOr(state.cartNotes.get(), shopId);

  // A line new to the customer's cart starts at the price the customer last paid for it.
  // Copied: setting an override below replaces the published map.
  const auto overridden = entryOr(state.priceOverrides.get(), shopId);
  std::optional<std::map<std::string, double>> lastSold;
  for (const auto& [productId, qty] : cart) {
    if (qty < 1) continue;
    if (const auto old = oldCart.find(productId); old != oldCart.end() && old->second != 0) {
      continue;
    }
    if (overridden.contains(productId)) continue;
    const auto& catalog = model::catalogProductIndex();
    const auto product = catalog.find(productId);
    // A catalogue price that cannot be read gives the line no price to start from.
    if (product != catalog.end() && !product->second.price) continue;
    const double list = product == catalog.end() ? 0.0 : *product->second.price;
    if (!lastSold) lastSold = state.lastSoldPrice(shopId);
    const auto last = lastSold->find(productId);
    const std::optional<double> lastPrice =
        last == lastSold->end() ? std::nullopt : std::optional<double>(last->second);
    const double price =
        newLinePrice(list, lastPrice, lastPrice ? state.minPrice(productId) : std::nullopt);
    if (price != list) state.setPriceOverride(price, productId, shopId);
  }

  AppState::mutate(state.carts, [&](auto& carts) { carts[shopId] = cart; });
  AppState::mutate(state.cartNotes, [&](auto& all) { all[shopId] = notes; });

  // A save with steps of its own after a failure is never merged with another edit.
  const bool mergeable = !afterFailure;
  if (mergeable) {
    if (const auto queued = state.queuedCartSaves.find(shopId);
        queued != state.queuedCartSaves.end()) {
      // The queued save has not started and keeps the cart from before the burst to roll back
      // to: the database still holds that one when the save fails.
      queued->second->cart = std::move(cart);
      queued->second->notes = std::move(notes);
      return;
    }
  }
  auto save = std::make_shared<AppState::QueuedCartSave>(
      AppState::QueuedCartSave{std::move(cart), std::move(notes)});
  state.enqueueCartWrite(
      shopId,
      [shopId, save, oldCart = std::move(oldCart), oldNotes = std::move(oldNotes),
       afterFailure = std::move(afterFailure)](AppState& self) -> boost::asio::awaitable<void> {
        // From here on a later edit queues a save of its own.
        if (const auto queued = self.queuedCartSaves.find(shopId);
            queued != self.queuedCartSaves.end() && queued->second == save) {
          self.queuedCartSaves.erase(queued);
        }
        const Quantities cart = save->cart;
        const Notes notes = save->notes;
        std::exception_ptr failure;
        try {
          co_await self.store->saveCart(shopId, cart, notes);
        } catch (...) {
          failure = std::current_exception();
        }
        if (!failure) co_return;
        appStateLog().error("cart save failed: " + engine::errorDescription(failure));
        // A later edit wins over the rollback: it has its own save queued behind this one.
        const bool unchanged = entryOr(self.carts.get(), shopId) == cart &&
                               entryOr(self.cartNotes.get(), shopId) == notes;
        if (unchanged) {
          AppState::mutate(self.carts, [&](auto& carts) { carts[shopId] = oldCart; });
          AppState::mutate(self.cartNotes, [&](auto& all) { all[shopId] = oldNotes; });
        }
        self.showToastOnce(kCartSaveFailed);
        if (afterFailure) afterFailure(self, unchanged);
      });
  if (mergeable) state.queuedCartSaves.insert_or_assign(shopId, std::move(save));
}

}  // namespace

void AppState::enqueueCartWrite(const std::string& shopId, CartWrite write) {
  // An edit after this write must not be saved before it.
  queuedCartSaves.erase(shopId);
  std::optional<engine::TaskHandle<void>> previous;
  if (const auto found = cartWriteChains.find(shopId); found != cartWriteChains.end()) {
    previous = found->second;
  }
  auto task =
      engine::spawnTask(mainExecutor(),
                        [previous = std::move(previous), weak = weak_from_this(),
                         write = std::move(write)]() -> boost::asio::awaitable<void> {
                          if (previous) {
                            try {
                              co_await previous->join();
                            } catch (...) {
                              // An earlier write that ended early still counts as finished.
                            }
                          }
                          const auto self = weak.lock();
                          if (!self) co_return;
                          try {
                            co_await write(*self);
                          } catch (...) {
                            appStateLog().error("cart write failed: " +
                                                engine::errorDescription(std::current_exception()));
                          }
                        });
  cartWriteChains.insert_or_assign(shopId, std::move(task));
}

void AppState::setQty(const std::string& productId, std::int64_t qty) {
  const std::string shopId = activeTab.get();
  Quantities cart = entryOr(carts.get(), shopId);
  Notes notes = entryOr(cartNotes.get(), shopId);
  if (qty < 1) {
    cart.erase(productId);
    setPriceOverride(std::nullopt, productId, shopId);
    notes.erase(productId);
  } else {
    const std::int64_t before = entryOr(cart, productId);
    cart[productId] = qty;
    // More units than the line's amount can hold are refused, and the line keeps its quantity;
    // fewer are always taken, so a cart past the bound can be brought back under it.
    if (qty > before && !cartHeld(cart, entryOr(priceOverrides.get(), shopId))) {
      showToast(kToastAmountTooLarge);
      return;
    }
  }
  persistCart(shopId, std::move(cart), std::move(notes));
}

void AppState::addToCart(const std::string& productId) {
  const std::string shopId = activeTab.get();
  Quantities cart = entryOr(carts.get(), shopId);
  cart[productId] += 1;
  if (!cartHeld(cart, entryOr(priceOverrides.get(), shopId))) {
    showToast(kToastAmountTooLarge);
    return;
  }
  persistCart(shopId, std::move(cart), entryOr(cartNotes.get(), shopId));
}

void AppState::persistCart(const std::string& shopId, Map<std::string, std::int64_t> cart,
                           Map<std::string, std::string> notes) {
  persistCartThen(*this, shopId, std::move(cart), std::move(notes), {});
}

void AppState::setDiscount(double discount) {
  if (!model::isMoneyAmount(discount)) {
    showToast(kToastAmountTooLarge);
    return;
  }
  mutate(discounts, [&](auto& all) { all[activeTab.get()] = discount; });
}

std::optional<double> AppState::priceOverride(const std::string& productId,
                                              const std::optional<std::string>& shopId) const {
  const auto& all = priceOverrides.get();
  const auto shop = all.find(shopId.value_or(activeTab.get()));
  if (shop == all.end()) return std::nullopt;
  const auto price = shop->second.find(productId);
  if (price == shop->second.end()) return std::nullopt;
  return price->second;
}

void AppState::setPriceOverride(std::optional<double> price, const std::string& productId,
                                const std::optional<std::string>& shopId) {
  // A price that is not a number would poison every total of the order.
  if (price && !std::isfinite(*price)) return;
  const std::string key = shopId.value_or(activeTab.get());
  if (price) {
    auto prices = entryOr(priceOverrides.get(), key);
    prices[productId] = *price;
    if (!cartHeld(entryOr(carts.get(), key), prices)) {
      showToast(kToastAmountTooLarge);
      return;
    }
  }
  mutate(priceOverrides, [&](auto& all) {
    auto prices = entryOr(all, key);
    if (price) {
      prices[productId] = *price;
    } else {
      prices.erase(productId);
    }
    if (prices.empty()) {
      all.erase(key);
    } else {
      all[key] = std::move(prices);
    }
  });
}

std::optional<double> AppState::minPrice(const std::string& productId) const {
  for (const store::SyncedProduct& product : syncedProducts.get()) {
    if (product.id == productId) return product.minPrice;
  }
  return std::nullopt;
}

AppState::Map<std::string, double> AppState::lastSoldPrice(const std::string& shopId) {
  if (const auto memo = lastSoldMapCache.find(shopId); memo != lastSoldMapCache.end()) {
    return memo->second;
  }
  auto prices = lastSoldPrices(entryOr(sessionOrders.get(), shopId));
  lastSoldMapCache[shopId] = prices;
  return prices;
}

void AppState::clearCart() {
  if (!isStoreReady.get()) return;
  const std::string shopId = activeTab.get();
  Quantities cart = entryOr(carts.get(), shopId);
  if (cart.empty()) return;
  std::optional<double> oldDiscount;
  if (const auto found = discounts.get().find(shopId); found != discounts.get().end()) {
    oldDiscount = found->second;
  }
  Notes oldNotes = entryOr(cartNotes.get(), shopId);

  mutate(carts, [&](auto& all) { all[shopId] = {}; });
  mutate(cartNotes, [&](auto& all) { all[shopId] = {}; });

  enqueueCartWrite(shopId,
                   [shopId, cart = std::move(cart), oldDiscount, oldNotes = std::move(oldNotes)](
                       AppState& self) -> boost::asio::awaitable<void> {
                     std::exception_ptr failure;
                     try {
                       co_await self.store->saveCart(shopId, {}, {});
                     } catch (...) {
                       failure = std::current_exception();
                     }
                     if (!failure) {
                       mutate(self.discounts, [&](auto& all) { all[shopId] = 0; });
                       mutate(self.priceOverrides, [&](auto& all) { all.erase(shopId); });
                       mutate(self.cartOrderNotes, [&](auto& all) { all.erase(shopId); });
                       self.showToast(kCartCleared);
                       co_return;
                     }
                     appStateLog().error("cart clear failed: " + engine::errorDescription(failure));
                     // Restored only while the rep has not started a new cart for the customer.
                     if (entryOr(self.carts.get(), shopId).empty()) {
                       mutate(self.carts, [&](auto& all) { all[shopId] = cart; });
                       mutate(self.discounts, [&](auto& all) {
                         if (oldDiscount) {
                           all[shopId] = *oldDiscount;
                         } else {
                           all.erase(shopId);
                         }
                       });
                       mutate(self.cartNotes, [&](auto& all) { all[shopId] = oldNotes; });
                     }
                     self.showToastOnce(kCartSaveFailed);
                   });
}

void AppState::selectCustomer(const std::string& shopId) {
  const Quantities walkIn = entryOr(carts.get(), kWalkInKey);
  if (!shopId.empty() && !walkIn.empty()) {
    const Notes walkInNotes = entryOr(cartNotes.get(), kWalkInKey);
    Notes notes = entryOr(cartNotes.get(), shopId);
    for (const auto& [productId, note] : walkInNotes) notes[productId] = note;
    Quantities merged = entryOr(carts.get(), shopId);
    Quantities moved;
    for (const auto& [productId, qty] : walkIn) {
      if (qty < 1) continue;
      merged[productId] += qty;
      moved[productId] = qty;
    }
    // When the merged cart cannot be saved and is rolled back, the walk-in lines go back to the
    // walk-in cart (its own save has emptied it meanwhile), so no line is lost.
    persistCartThen(*this, shopId, std::move(merged), std::move(notes),
                    [moved, walkInNotes](AppState& self, bool rolledBack) {
                      if (!rolledBack) return;
                      Quantities restored = entryOr(self.carts.get(), kWalkInKey);
                      for (const auto& [productId, qty] : moved) restored[productId] += qty;
                      Notes restoredNotes = entryOr(self.cartNotes.get(), kWalkInKey);
                      for (const auto& [productId, note] : walkInNotes) {
                        restoredNotes.try_emplace(productId, note);
                      }
                      self.persistCart(kWalkInKey, std::move(restored), std::move(restoredNotes));
                    });
    persistCart(kWalkInKey, {}, {});

    if (const auto found = discounts.get().find(kWalkInKey);
        found != discounts.get().end() && found->second != 0) {
      const double discount = found->second;
      mutate(discounts, [&](auto& all) {
        all[shopId] = discount;
        all[kWalkInKey] = 0;
      });
    }
    if (const auto found = cartOrderNotes.get().find(kWalkInKey);
        found != cartOrderNotes.get().end() && !found->second.empty()) {
      const std::string note = found->second;
      mutate(cartOrderNotes, [&](auto& all) {
        all[shopId] = note;
        all.erase(kWalkInKey);
      });
    }
    if (const auto found = cartSourceByShop.get().find(kWalkInKey);
        found != cartSourceByShop.get().end() && !found->second.empty()) {
      const std::string source = found->second;
      mutate(cartSourceByShop, [&](auto& all) {
        if (entryOr(all, shopId).empty()) all[shopId] = source;
        all.erase(kWalkInKey);
      });
    }
    // Lines the customer's cart already decides keep its choice; the walk-in fills the rest.
    const auto takeOverPerLine = [&](auto& property) {
      const auto found = property.get().find(kWalkInKey);
      if (found == property.get().end() || found->second.empty()) return;
      const auto walkInEntries = found->second;
      mutate(property, [&](auto& all) {
        auto entries = entryOr(all, shopId);
        for (const auto& [productId, value] : walkInEntries) entries.try_emplace(productId, value);
        all[shopId] = std::move(entries);
        all.erase(kWalkInKey);
      });
    };
    takeOverPerLine(lineSourceOverrideByShop);
    takeOverPerLine(priceOverrides);
  }
  openTabs.set({shopId});
  activeTab.set(shopId);
}

void AppState::openShop(const store::SyncedCustomer& customer) {
  const auto& customers = syncedCustomers.get();
  const bool known = std::any_of(customers.begin(), customers.end(),
                                 [&](const auto& row) { return row.id == customer.id; });
  if (!known) {
    auto withNew = customers;
    withNew.push_back(customer);
    applyCustomerRows(std::move(withNew));
  }
  selectCustomer(customer.id);
}

void AppState::closeCustomerTab(const std::string& shopId) {
  if (shopId == activeTab.get()) {
    openTabs.set({});
    activeTab.set(std::string());
    return;
  }
  mutate(openTabs, [&](auto& tabs) { std::erase(tabs, shopId); });
}

}  // namespace dz::state
