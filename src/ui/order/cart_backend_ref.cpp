/*
 * Wraps a cart backend in a QObject that emits one changed() signal, whichever kind of cart is
 * behind it. Each factory creates the ref first, then subscribes to its source and stores the
 * subscriptions in the ref. The callbacks hold a QPointer, so a notification that comes after the
 * ref is destroyed does nothing.
 */
#include "ui/order/cart_backend_ref.h"

#include <QPointer>

#include "state/app_state.h"
#include "state/app_state_cart.h"
#include "store/edit_cart.h"
#include "ui/bridge/app_context.h"

namespace dz::ui {

CartBackendRef::CartBackendRef(std::shared_ptr<store::CartBackend> cart, QObject* parent)
    : QObject(parent), cart_(std::move(cart)) {}

CartBackendRef* CartBackendRef::forAppState(AppContext& context, QObject* parent) {
  auto* ref = new CartBackendRef(std::make_shared<state::AppStateCart>(context.appPtr()), parent);
  state::AppState& app = context.app();
  QPointer<CartBackendRef> guard(ref);
  // Generic because the observed fields have different types; the value is ignored, and listeners
  // read the cart again.
  const auto notify = [guard](const auto&) {
    if (!guard.isNull()) emit guard->changed();
  };
  // Everything AppStateCart reads: the active tab and its cart, notes, prices, discount and
  // draft settings, the customer's name and ledger, and the readiness of the store.
  auto& c = ref->connections_;
  // A further field read by AppStateCart needs its own subscription here, or its changes would not
  // emit changed().
  c.emplace_back(app.activeTab.observe(notify));
  c.emplace_back(app.carts.observe(notify));
  c.emplace_back(app.cartNotes.observe(notify));
  c.emplace_back(app.cartOrderNotes.observe(notify));
  c.emplace_back(app.discounts.observe(notify));
  c.emplace_back(app.priceOverrides.observe(notify));
  c.emplace_back(app.draftOrderDate.observe(notify));
  c.emplace_back(app.draftFulfillmentMode.observe(notify));
  c.emplace_back(app.syncedCustomers.observe(notify));
  c.emplace_back(app.sessionOrders.observe(notify));
  c.emplace_back(app.sessionPayments.observe(notify));
  c.emplace_back(app.cartSourceByShop.observe(notify));
  c.emplace_back(app.lineSourceOverrideByShop.observe(notify));
  c.emplace_back(app.inventoryCache.observe(notify));
  return ref;
}

CartBackendRef* CartBackendRef::forEditCart(std::shared_ptr<store::EditCart> cart,
                                            QObject* parent) {
  // Taken before `cart` is moved from; the reference stays valid because the ref now shares
  // ownership of the EditCart.
  store::EditCart& edit = *cart;
  auto* ref = new CartBackendRef(std::move(cart), parent);
  QPointer<CartBackendRef> guard(ref);
  ref->connections_.emplace_back(edit.changed().connect([guard] {
    if (!guard.isNull()) emit guard->changed();
  }));
  return ref;
}

}  // namespace dz::ui
