// Placing an order from the active customer's cart: checked, priced, sourced and planned in
// one turn of the main executor, the cart emptied at once, and the write queued on the
// customer's write chain; a failed write puts the cart back.
#include <exception>
#include <functional>
#include <memory>
#include <utility>

#include "model/day_text.h"
#include "model/identifiers.h"
#include "model/registries.h"
#include "state/action_support.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "state/write_outcome.h"
#include "state/order_placement.h"
#include "state/order_texts.h"
#include "state/sale_planning.h"
#include "store/place_order.h"

namespace dz::state {
namespace asio = boost::asio;

namespace {

template <typename Map>
typename Map::mapped_type entryOr(const Map& map, const std::string& key) {
  const auto found = map.find(key);
  return found == map.end() ? typename Map::mapped_type{} : found->second;
}

template <typename Map>
std::optional<typename Map::mapped_type> entry(const Map& map, const std::string& key) {
  const auto found = map.find(key);
  if (found == map.end()) return std::nullopt;
  return found->second;
}

// Sets `key` to `value`, or removes it when there is no value.
template <typename Map>
void putOrErase(Map& map, const std::string& key,
                const std::optional<typename Map::mapped_type>& value) {
  if (value) {
    map[key] = *value;
  } else {
    map.erase(key);
  }
}

// A customer's cart as it was before a placement emptied it.
struct CartSnapshot {
  std::string customerId;
  AppState::Map<std::string, std::int64_t> cart;
  std::optional<double> discount;
  std::optional<AppState::Map<std::string, double>> priceOverrides;
  std::optional<AppState::Map<std::string, std::string>> lineNotes;
  std::optional<std::string> orderNote;
};

// Saves `cart` and `notes` as the customer's cart on its write chain.
asio::awaitable<void> saveRestoredCart(AppState& state, std::string customerId,
                                       AppState::Map<std::string, std::int64_t> cart,
                                       AppState::Map<std::string, std::string> notes) {
  if (const std::exception_ptr failure = co_await tryWrite(
          state.store->saveCart(customerId, std::move(cart), std::move(notes)))) {
    logActionFailure("saving the restored cart", failure);
  }
}

// Puts the snapshot back after a failed write. Into an empty cart it goes back whole. When the
// rep has added lines meanwhile, those stay and only the snapshot's missing lines (with their
// notes and prices) come back, with the order note and discount where none is set now. Either
// way the cart is saved again through the chain, so the saved cart is the one on screen.
void restoreCart(AppState& state, const CartSnapshot& snapshot) {
  const std::string& c = snapshot.customerId;
  AppState::Map<std::string, std::int64_t> cart = entryOr(state.carts.get(), c);
  AppState::Map<std::string, std::string> notes = entryOr(state.cartNotes.get(), c);
  if (cart.empty()) {
    cart = snapshot.cart;
    notes = snapshot.lineNotes.value_or(notes);
    AppState::mutate(state.discounts, [&](auto& m) { putOrErase(m, c, snapshot.discount); });
    AppState::mutate(state.priceOverrides,
                     [&](auto& m) { putOrErase(m, c, snapshot.priceOverrides); });
    AppState::mutate(state.cartOrderNotes, [&](auto& m) { putOrErase(m, c, snapshot.orderNote); });
  } else {
    AppState::Map<std::string, double> prices = entryOr(state.priceOverrides.get(), c);
    for (const auto& [productId, qty] : snapshot.cart) {
      if (!cart.emplace(productId, qty).second) continue;
      if (snapshot.lineNotes) {
        if (const auto note = entry(*snapshot.lineNotes, productId)) notes[productId] = *note;
      }
      if (snapshot.priceOverrides) {
        if (const auto price = entry(*snapshot.priceOverrides, productId)) {
          prices.emplace(productId, *price);
        }
      }
    }
    AppState::mutate(state.priceOverrides, [&](auto& m) {
      putOrErase(m, c, prices.empty() ? std::nullopt : std::optional(prices));
    });
    const std::optional<double> discount = entry(state.discounts.get(), c);
    if (snapshot.discount && (!discount || *discount == 0)) {
      AppState::mutate(state.discounts, [&](auto& m) { m[c] = *snapshot.discount; });
    }
    const std::optional<std::string> orderNote = entry(state.cartOrderNotes.get(), c);
    if (snapshot.orderNote && (!orderNote || orderNote->empty())) {
      AppState::mutate(state.cartOrderNotes, [&](auto& m) { m[c] = *snapshot.orderNote; });
    }
  }
  AppState::mutate(state.carts, [&](auto& m) { m[c] = cart; });
  AppState::mutate(state.cartNotes, [&](auto& m) { m[c] = notes; });
  state.enqueueCartWrite(c, [c, cart, notes](AppState& self) {
    return saveRestoredCart(self, c, cart, notes);
  });
}

// `order` as the customer's ledger will read it back once written with `status`: not yet
// numbered, and the newest of its day (its UUIDv7 id sorts after every earlier one).
model::Order placedOrder(const store::NewOrder& order, model::OrderStatus status) {
  model::Order placed;
  placed.id = order.orderId;
  placed.date = order.orderDate;
  placed.status = status;
  placed.items = writtenItems(order.items);
  placed.customerId = order.customerId;
  placed.pending = true;
  placed.createdBy = order.createdBy;
  placed.discount = order.discount;
  placed.fulfillmentMode = order.fulfillmentMode == "delivery" ? model::FulfillmentMode::delivery
                                                               : model::FulfillmentMode::van;
  placed.note = order.note;
  return placed;
}

// The queued write of a placement: one write transaction, then the success or failure steps.
asio::awaitable<void> writePlacement(AppState& state, PreparedOrder prepared,
                                     CartSnapshot snapshot, model::OrderStatus status) {
  // A failure is handled by putting the cart back; the rep sees the failure toast.
  const bool written = co_await commitWrite(state.store->db()->writeTransaction(
      [&order = prepared.order](engine::Transaction& transaction) {
        store::CommerceStore::placeOrder(transaction, order);
      }));
  state.settleLotTakes(prepared.order.orderId, written);
  const bool draft = status == model::OrderStatus::pending;
  if (!written) {
    restoreCart(state, snapshot);
    state.showToast(draft ? kToastDraftSaveFailed : kToastOrderSaveFailed);
    co_return;
  }
  AppState::mutate(state.lineSourceOverrideByShop,
                   [&](auto& m) { m.erase(snapshot.customerId); });
  state.stampDraftOrderDate();
  co_await refreshQueueCountAfterWrite(state, /*renotifyOnFailure=*/false);
  if (draft) {
    state.showToast(kToastDraftSaved);
    co_return;
  }
  state.showToast(kToastOrderSaved);
  state.lastConfirmedReceipt.set(std::move(prepared.receipt));
  state.lastPlacedOrderId.set(prepared.order.orderId);
  state.lastPlacedShopId.set(snapshot.customerId);
  state.lastPlacedStatus.set(status);
}

}  // namespace

std::string AppState::effectiveDraftOrderDate() const {
  return effectiveOrderDate(chosenDraftOrderDate(), tenant->timezone, now());
}

std::string AppState::chosenDraftOrderDate() const {
  const std::string& date = draftOrderDate.get();
  return date == stampedDraftOrderDate_ ? std::string() : date;
}

void AppState::stampDraftOrderDate() {
  stampedDraftOrderDate_ = model::businessDayString(tenant->timezone, now());
  draftOrderDate.set(stampedDraftOrderDate_);
}

void AppState::setDraftFulfillmentMode(model::FulfillmentMode mode) {
  draftFulfillmentMode.set(mode);
  ud->set(kLastFulfillmentModeKey, std::string(model::toString(mode)));
}

std::optional<std::string> AppState::placeOrderFromCart(model::OrderStatus status) {
  const std::string customerId = activeTab.get();
  PlacementInputs inputs;
  inputs.status = status;
  inputs.storeReady = isStoreReady.get();
  inputs.customerId = customerId;
  inputs.cart = activeCart();
  inputs.lineNotes = entryOr(cartNotes.get(), customerId);
  inputs.orderNote = entryOr(cartOrderNotes.get(), customerId);
  inputs.requestedDiscount = entry(discounts.get(), customerId);
  inputs.priceOverrides = entryOr(priceOverrides.get(), customerId);
  inputs.products = syncedProducts.get();
  inputs.fulfillmentMode = draftFulfillmentMode.get();
  inputs.orderDate = effectiveDraftOrderDate();
  inputs.createdBy = currentAgentId.get().value_or(std::string());
  if (const auto agent = currentAgent()) inputs.repName = agent->name;
  if (const auto shop = entry(model::catalogShopIndex(), customerId)) inputs.shopName = shop->name;
  inputs.tenant = &model::TenantSettings::current();
  if (const auto& logo = model::TenantSettings::currentLogo()) inputs.logoBytes = *logo;
  inputs.lineSource = [this](const std::string& productId) { return lineSource(productId); };
  // The lots of the cart's products, built once for all its lines on the first plan: the mirror
  // may hold tens of thousands of lots.
  std::optional<std::vector<store::InventoryLotRow>> planningLots;
  inputs.planLineSale = [this, &planningLots, &cart = inputs.cart](
                            const std::string& productId, const std::string& locationId,
                            std::int64_t qty, const std::string& orderId) {
    if (!planningLots) {
      std::vector<std::string> cartProducts;
      for (const auto& [id, wanted] : cart) {
        if (wanted > 0) cartProducts.push_back(id);
      }
      planningLots = lotsForPlanning(cartProducts);
    }
    return state::planLineSale(*planningLots, productId, locationId, qty, orderId);
  };
  inputs.makeOrderId = [this] { return newRowId(*this); };

  PlacementDecision decision = preparePlacement(inputs);
  if (!decision.order) {
    if (decision.refusalToast) showToast(*decision.refusalToast);
    return std::nullopt;
  }
  // Each amount of the order is within the bound, yet the balance it leads to may not be (a
  // customer owing 100 and an order just under the bound): written, that balance could not be
  // read on any screen. It is refused here, before the cart is emptied or anything is queued.
  if (balanceWouldPassBound(customerId, [&](auto& orders, auto&) {
        orders.insert(orders.begin(), placedOrder(decision.order->order, status));
      })) {
    showToast(kToastAmountTooLarge);
    return std::nullopt;
  }

  CartSnapshot snapshot{customerId, entryOr(carts.get(), customerId),
                        entry(discounts.get(), customerId),
                        entry(priceOverrides.get(), customerId),
                        entry(cartNotes.get(), customerId), entry(cartOrderNotes.get(), customerId)};
  mutate(carts, [&](auto& m) { m[customerId] = {}; });
  mutate(discounts, [&](auto& m) { m[customerId] = 0; });
  mutate(priceOverrides, [&](auto& m) { m.erase(customerId); });
  mutate(cartNotes, [&](auto& m) { m.erase(customerId); });
  mutate(cartOrderNotes, [&](auto& m) { m.erase(customerId); });

  std::string orderId = decision.order->order.orderId;
  holdLotTakes(orderId, decision.order->order.salePlans);
  enqueueCartWrite(customerId,
                    [prepared = std::move(*decision.order), snapshot = std::move(snapshot),
                     status](AppState& state) {
                      return writePlacement(state, prepared, snapshot, status);
                    });
  return orderId;
}

}  // namespace dz::state
