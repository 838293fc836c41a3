/*
 * Builds an editable cart from a copy of a mirrored order and publishes it as the backend. Both
 * setters, attach() and each change of the mirrored orders lead to makeCart(), so the inputs and
 * the context may come in any order. The title reads the mirror again for a number the copy lacks.
 * Saving lies outside this code: saved() and close() both only ask the host to dismiss the screen.
 */
#include "ui/order/edit_order_screen_model.h"

#include <optional>
#include <utility>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/app_state_edit_host.h"
#include "store/edit_cart.h"
#include "ui/order/order_texts.h"

namespace dz::ui {
namespace {

// The order among the customer's mirrored orders, else among every customer's.
std::optional<model::Order> findOrder(const state::AppState& app, const std::string& orderId,
                                      const std::string& shopId) {
  const auto& byShop = app.sessionOrders.get();
  if (const auto own = byShop.find(shopId); own != byShop.end()) {
    for (const model::Order& order : own->second) {
      if (order.id == orderId) return order;
    }
  }
  // Reached when the shop id is empty, unknown or does not hold the order.
  for (const auto& [shop, orders] : byShop) {
    for (const model::Order& order : orders) {
      if (order.id == orderId) return order;
    }
  }
  return std::nullopt;
}

}  // namespace

EditOrderScreenModel::EditOrderScreenModel(QObject* parent) : ViewModel(parent) {}

EditOrderScreenModel::~EditOrderScreenModel() = default;

void EditOrderScreenModel::setOrderId(const QString& id) {
  if (orderId_ == id) return;
  orderId_ = id;
  // Marks an existing cart as spent, so that setting even the same id again gets past makeCart()'s
  // early return.
  if (id.isEmpty()) cartSpent_ = cart_ != nullptr;
  emit inputsChanged();
  makeCart();
}

void EditOrderScreenModel::setShopId(const QString& id) {
  if (shopId_ == id) return;
  shopId_ = id;
  emit inputsChanged();
  makeCart();
}

void EditOrderScreenModel::attach(AppContext& context) {
  // The order's number may reach the mirror after the editor opened on it (the server gives
  // it); the title follows, and an order not mirrored yet gets its cart when it is.
  bridge_.watch(
      [this] {
        makeCart();
        emit titleChanged();
      },
      context.app().sessionOrders);
  makeCart();
}

void EditOrderScreenModel::makeCart() {
  if (!attached() || orderId_.isEmpty()) return;
  const std::string orderId = orderId_.toStdString();
  // The mirror watch calls this on every change of the orders; returning here keeps the edits made
  // so far, such as a quantity raised from 2 to 5.
  if (cart_ && !cartSpent_ && cart_->order().id == orderId) return;
  state::AppState& app = appContext()->app();
  const std::string shopId = shopId_.toStdString();
  const std::optional<model::Order> order = findOrder(app, orderId, shopId);
  // An order not mirrored yet leaves everything as it is; the watch tries again at the next
  // change.
  if (!order) return;

  model::Shop customer;
  const auto& shops = model::catalogShopIndex();
  if (const auto known = shops.find(shopId); known != shops.end()) {
    customer = known->second;
  } else {
    // A customer missing from the catalogue gets an id only, the order's own when no shop id was
    // set.
    customer.id = shopId.empty() ? order->customerId : shopId;
  }

  CartBackendRef* previous = backend_;
  auto host = std::make_shared<state::AppStateEditHost>(appContext()->appPtr());
  cart_ = std::make_shared<store::EditCart>(std::move(host), *order, customer);
  cartSpent_ = false;
  backend_ = CartBackendRef::forEditCart(cart_, this);
  setCartOpen(false);
  if (scanOpen_) {
    scanOpen_ = false;
    emit scanOpenChanged();
  }
  emit backendChanged();
  emit titleChanged();
  // Deleted only after backendChanged, and then through the event loop, so bindings can move to
  // the new backend while the old one still exists.
  if (previous != nullptr) previous->deleteLater();
}

QString EditOrderScreenModel::title() const {
  if (!cart_) return QString::fromUtf8(order_texts::kEditOrderTitle);
  if (!cart_->order().number.empty() || !attached()) return QString::fromStdString(cart_->title());
  // The cart holds the order as it was when opened; its number may have come since.
  const auto order = findOrder(appContext()->app(), cart_->order().id, shopId_.toStdString());
  if (!order || order->number.empty()) return QString::fromStdString(cart_->title());
  return QString::fromUtf8(order_texts::kEditOrderTitle) + QLatin1Char(' ') +
         QString::fromStdString(order->number);
}

QString EditOrderScreenModel::closeLabel() const {
  return QString::fromUtf8(order_texts::kCloseWithoutSaving);
}

QString EditOrderScreenModel::saveTitle() const {
  return QString::fromUtf8(order_texts::kSaveEdit);
}

void EditOrderScreenModel::setCartOpen(bool open) {
  if (cartOpen_ == open) return;
  cartOpen_ = open;
  emit cartOpenChanged();
}

void EditOrderScreenModel::openScanner() {
  // Without a cart addScannedProduct() would drop each scan, so the sheet does not open.
  if (scanOpen_ || !cart_) return;
  scanOpen_ = true;
  emit scanOpenChanged();
}

void EditOrderScreenModel::closeScanner() {
  if (!scanOpen_) return;
  scanOpen_ = false;
  emit scanOpenChanged();
}

void EditOrderScreenModel::addScannedProduct(const QString& productId) {
  if (!cart_ || productId.isEmpty()) return;
  const std::string id = productId.toStdString();
  cart_->setQty(id, cart_->qty(id) + 1);
}

void EditOrderScreenModel::close() { emit closeRequested(); }

void EditOrderScreenModel::saved() { emit closeRequested(); }

}  // namespace dz::ui
