/*
 * Answers the order screens' cart calls from the app state's per-customer maps, looked up under
 * the active tab at each call. Edits go back through the app state, which applies its own bounds
 * and queues the saves; the order note and the order date are set on it directly. Both ways of
 * committing run through the same placement and differ in what they wait for: confirming ends once
 * the placement is accepted, while saving a draft also waits for the customer's write chain and
 * reads the order back.
 */
#include "state/app_state_cart.h"

#include <utility>

#include "model/day_text.h"
#include "model/registries.h"
#include "model/utf8_clamp.h"
#include "state/cart_rules.h"
#include "state/map_entry.h"
#include "state/customer_ledger.h"

namespace dz::state {
namespace {

// Both limits count bytes, not characters: an Arabic letter takes two in UTF-8, so 2000 bytes hold
// about 1000 of them.
constexpr std::int64_t kOrderNoteLimit = 2000;
constexpr std::int64_t kLineNoteLimit = 500;
constexpr const char* kNewOrderTitle = "طلب جديد";

}  // namespace

AppStateCart::AppStateCart(std::shared_ptr<AppState> state) : state_(std::move(state)) {}

std::string AppStateCart::customerId() const { return state_->activeTab.get(); }

std::string AppStateCart::title() const {
  const auto shop = state_->activeShop();
  return shop ? shop->name : kNewOrderTitle;
}

std::optional<double> AppStateCart::balance() const {
  // The ledger is not asked without a known shop, so a tab whose customer is missing from the shop
  // index answers 0 even when it has orders.
  if (!state_->activeShop()) return 0;
  return state_->balance(state_->activeTab.get());
}

std::vector<store::CartLine> AppStateCart::lines() const {
  return sortedCartLines(state_->activeCart());
}

std::int64_t AppStateCart::qty(const std::string& productId) const {
  return entryOr(state_->activeCart(), productId);
}

void AppStateCart::setQty(const std::string& productId, std::int64_t qty) {
  state_->setQty(productId, qty);
}

double AppStateCart::discount() const {
  return entryOr(state_->discounts.get(), state_->activeTab.get());
}

void AppStateCart::setDiscount(double discount) { state_->setDiscount(discount); }

std::string AppStateCart::orderNote() const {
  return entryOr(state_->cartOrderNotes.get(), state_->activeTab.get());
}

void AppStateCart::setOrderNote(const std::string& note) {
  std::string clamped = model::clampToUTF8Bytes(note, kOrderNoteLimit);
  const std::string shopId = state_->activeTab.get();
  AppState::mutate(state_->cartOrderNotes,
                   [&](auto& notes) { notes[shopId] = std::move(clamped); });
}

std::string AppStateCart::lineNote(const std::string& productId) const {
  return entryOr(entryOr(state_->cartNotes.get(), state_->activeTab.get()), productId);
}

// persistCart takes the cart and the notes together, so the unchanged quantities go along with the
// edited notes. Before the store is ready it returns at once and the note is dropped.
void AppStateCart::setLineNote(const std::string& productId, const std::string& note) {
  std::string clamped = model::clampToUTF8Bytes(note, kLineNoteLimit);
  const std::string shopId = state_->activeTab.get();
  // The edit is made on a copy: persistCart still has to find the old notes in the app state to
  // roll back to when the save fails.
  auto notes = entryOr(state_->cartNotes.get(), shopId);
  if (clamped.empty()) {
    notes.erase(productId);
  } else {
    notes[productId] = std::move(clamped);
  }
  state_->persistCart(shopId, entryOr(state_->carts.get(), shopId), std::move(notes));
}

std::optional<double> AppStateCart::priceOverride(const std::string& productId) const {
  return state_->priceOverride(productId);
}

// Only a missing override falls back to the list price; an override of 0 counts as a price.
double AppStateCart::effectivePrice(const std::string& productId, double listPrice) const {
  return state_->priceOverride(productId).value_or(listPrice);
}

void AppStateCart::setPriceOverride(const std::string& productId, std::optional<double> price) {
  state_->setPriceOverride(price, productId);
}

bool AppStateCart::hasStockShortage() const { return state_->cartHasStockShortage(); }

// Nothing is awaited here, so true says nothing yet about whether the queued write succeeds.
boost::asio::awaitable<bool> AppStateCart::confirm() {
  if (!state_->isStoreReady.get()) co_return false;
  // A refused placement explains itself with a toast; the screen must not move on.
  co_return place(model::OrderStatus::confirmed).has_value();
}

void AppStateCart::clear() { state_->clearCart(); }

std::string AppStateCart::today() const {
  return model::businessDayString(state_->tenant.get().timezone, state_->now());
}

// Today is worked out anew on each call, so a draft without a chosen date moves on with the
// business day.
std::string AppStateCart::orderDate() const {
  const std::string chosen = state_->chosenDraftOrderDate();
  return chosen.empty() ? today() : chosen;
}

void AppStateCart::setOrderDate(const std::string& date) {
  state_->draftOrderDate.set(clampOrderDate(date, today(), state_->tenant.get().timezone));
}

model::FulfillmentMode AppStateCart::fulfillmentMode() const {
  return state_->draftFulfillmentMode.get();
}

void AppStateCart::setFulfillmentMode(model::FulfillmentMode mode) {
  state_->setDraftFulfillmentMode(mode);
}

std::optional<std::string> AppStateCart::place(model::OrderStatus status) {
  return state_->placeOrderFromCart(status);
}

boost::asio::awaitable<bool> AppStateCart::saveDraft() {
  // Keeps the app state alive across the waits below, which use this copy and no member of the
  // cart.
  const auto state = state_;
  if (!state->isStoreReady.get()) co_return false;
  // Read before placing, so that the chain looked up below belongs to the customer whose cart was
  // placed, whatever the active tab is by then.
  const std::string shopId = state->activeTab.get();
  const auto orderId = place(model::OrderStatus::pending);
  if (!orderId) co_return false;
  // The chain's last write is the draft just queued; once it has run the draft is in the
  // database, or its write failed.
  if (const auto chain = state->cartWriteChains.find(shopId);
      chain != state->cartWriteChains.end()) {
    // The handle is copied out of the map because a later edit during the wait replaces the map's
    // entry.
    const auto write = chain->second;
    try {
      co_await write.join();
    } catch (...) {
      // A write that ended early shows in the read-back below.
    }
  }
  // The chain logs a failed write and still ends normally, so only the database can tell whether
  // the draft was stored. A read that fails counts as not saved.
  try {
    const auto order = co_await state->store->loadOrder(*orderId);
    co_return order && order->status == model::OrderStatus::pending;
  } catch (...) {
    co_return false;
  }
}

}  // namespace dz::state
