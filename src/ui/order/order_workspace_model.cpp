/*
 * Holds a snapshot of the cart for the catalogue and passes quantity changes back to the cart.
 * setQty writes only to the backend; the snapshot follows when the backend's changed signal runs
 * refreshCart. The layout setters share one signal, so the values derived from them are read again
 * together. openCart and closeCart only emit a request, and the flag moves when the caller sets
 * cartOpen.
 */
#include "ui/order/order_workspace_model.h"

#include "ui/catalog/stepper_logic.h"
#include "ui/order/cart_totals.h"

namespace dz::ui {

bool isCompactWidth(double width) { return width < kWideLayoutWidth; }

OrderWorkspaceModel::OrderWorkspaceModel(QObject* parent) : ViewModel(parent) {}

void OrderWorkspaceModel::setBackend(CartBackendRef* backend) {
  // No cart given: the app state's cart of the active customer, made once the context is known.
  if (backend == nullptr && attached()) {
    // Made once and kept, so a later return to no given cart finds the same object.
    if (appStateCart_ == nullptr) appStateCart_ = CartBackendRef::forAppState(*appContext(), this);
    backend = appStateCart_;
  }
  if (backend_ == backend) return;
  // Without this, the previous cart's changes would still run refreshCart.
  QObject::disconnect(backendConnection_);
  backend_ = backend;
  if (backend_) {
    backendConnection_ = connect(backend_, &CartBackendRef::changed, this, &OrderWorkspaceModel::refreshCart);
  }
  emit backendChanged();
  refreshCart();
}

void OrderWorkspaceModel::setWidth(double width) {
  if (width_ == width) return;
  width_ = width;
  emit layoutChanged();
}

void OrderWorkspaceModel::setCartOpen(bool open) {
  if (cartOpen_ == open) return;
  cartOpen_ = open;
  emit layoutChanged();
}

void OrderWorkspaceModel::setEmbedsCartDrawer(bool embeds) {
  if (embedsCartDrawer_ == embeds) return;
  embedsCartDrawer_ = embeds;
  emit layoutChanged();
}

void OrderWorkspaceModel::attach(AppContext&) {
  // A cart given before the context stays in place.
  if (backend_.isNull()) setBackend(nullptr);
  refreshCart();
}

void OrderWorkspaceModel::refreshCart() {
  if (backend_.isNull()) return;
  const auto lines = backend_->cart().lines();
  QVariantMap quantities;
  for (const store::CartLine& line : lines) {
    quantities.insert(QString::fromStdString(line.productId), QVariant::fromValue<qint64>(line.qty));
  }
  const int count = static_cast<int>(totalQuantity(lines));
  // The count alone is not enough: going from 3 and 2 to 2 and 3 keeps it at 5 while the cards'
  // quantities change.
  if (count == toggleCount_ && quantities == quantities_) return;
  toggleCount_ = count;
  quantities_ = std::move(quantities);
  emit cartChanged();
}

void OrderWorkspaceModel::setQty(const QString& productId, double qty) {
  // A quantity the stepper could not have sent is refused and the line keeps its quantity.
  const auto whole = quantityFromReal(qty);
  if (!whole) return;
  if (backend_) backend_->cart().setQty(productId.toStdString(), *whole);
}

void OrderWorkspaceModel::openCart() { emit cartOpenRequested(true); }

void OrderWorkspaceModel::closeCart() { emit cartOpenRequested(false); }

}  // namespace dz::ui
