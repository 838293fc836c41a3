#pragma once
// OrderWorkspaceModel: the order workspace over any cart. It picks the layout from the width
// offered (800 points or more: the catalogue beside a 364-point cart pane; narrower: the
// catalogue alone, with the cart as a full-screen page), gives the catalogue the cart's
// quantities and its cart-button count, and forwards the catalogue's quantity changes to the
// cart. The cart page's open flag belongs to the caller: the workspace reads `cartOpen` and asks
// for changes through cartOpenRequested.
//
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include "ui/bridge/app_context.h"
#include "ui/order/cart_backend_ref.h"

namespace dz::ui {

// A width of at least this many points lays the workspace out wide.
inline constexpr double kWideLayoutWidth = 800;
// The cart pane's width in the wide layout.
inline constexpr double kCartPaneWidth = 364;

// True for the compact layout: a width below kWideLayoutWidth (800 itself is wide).
bool isCompactWidth(double width);

class OrderWorkspaceModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // The cart; when none is given by the time the context is set, the app state's cart.
  Q_PROPERTY(CartBackendRef* backend READ backend WRITE setBackend NOTIFY backendChanged)
  // The width offered to the workspace.
  Q_PROPERTY(double width READ width WRITE setWidth NOTIFY layoutChanged)
  // The caller's cart-open flag.
  Q_PROPERTY(bool cartOpen READ cartOpen WRITE setCartOpen NOTIFY layoutChanged)
  // In the compact layout the workspace shows the cart page itself.
  Q_PROPERTY(bool embedsCartDrawer READ embedsCartDrawer WRITE setEmbedsCartDrawer NOTIFY
                 layoutChanged)

  Q_PROPERTY(bool compact READ compact NOTIFY layoutChanged)
  Q_PROPERTY(double cartPaneWidth READ cartPaneWidth CONSTANT)
  // The compact layout's embedded cart page is shown.
  Q_PROPERTY(bool showCartPage READ showCartPage NOTIFY layoutChanged)
  // The catalogue is hidden from screen readers (the compact cart page is open over it).
  Q_PROPERTY(bool catalogueHidden READ catalogueHidden NOTIFY layoutChanged)
  // The cart's units: the catalogue's cart-button count.
  Q_PROPERTY(int toggleCount READ toggleCount NOTIFY cartChanged)
  // Product id → quantity of the cart's lines, for the catalogue's cards.
  Q_PROPERTY(QVariantMap quantities READ quantities NOTIFY cartChanged)

 public:
  explicit OrderWorkspaceModel(QObject* parent = nullptr);

  CartBackendRef* backend() const { return backend_; }
  void setBackend(CartBackendRef* backend);
  double width() const { return width_; }
  void setWidth(double width);
  bool cartOpen() const { return cartOpen_; }
  void setCartOpen(bool open);
  bool embedsCartDrawer() const { return embedsCartDrawer_; }
  void setEmbedsCartDrawer(bool embeds);

  bool compact() const { return isCompactWidth(width_); }
  double cartPaneWidth() const { return kCartPaneWidth; }
  bool showCartPage() const { return compact() && embedsCartDrawer_ && cartOpen_; }
  bool catalogueHidden() const { return compact() && cartOpen_; }
  int toggleCount() const { return toggleCount_; }
  QVariantMap quantities() const { return quantities_; }

  // A catalogue card's new quantity for the product (below 1 removes the line).
  Q_INVOKABLE void setQty(const QString& productId, double qty);
  // The catalogue's cart button, and the cart page's close.
  Q_INVOKABLE void openCart();
  Q_INVOKABLE void closeCart();

 signals:
  void backendChanged();
  void layoutChanged();
  void cartChanged();
  // The caller should set its cart-open flag to `open`.
  void cartOpenRequested(bool open);

 protected:
  void attach(AppContext& context) override;

 private:
  void refreshCart();

  QPointer<CartBackendRef> backend_;
  // The app state's cart, made when no cart is given.
  CartBackendRef* appStateCart_ = nullptr;
  QMetaObject::Connection backendConnection_;
  double width_ = 0;
  bool cartOpen_ = false;
  bool embedsCartDrawer_ = false;
  int toggleCount_ = 0;
  QVariantMap quantities_;
};

}  // namespace dz::ui
