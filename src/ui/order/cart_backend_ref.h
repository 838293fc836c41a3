#pragma once
// CartBackendRef: a cart the order screens edit, handed between QML items as one object. It
// owns the cart interface (the app state's cart of the active customer, or an EditCart of a
// placed order) and emits changed() after every change of the cart's values, so that the
// workspace, the pane and the price sheet over it redraw.
//
// GUI thread only. The interface is held by shared_ptr so that a commit still running when the
// screen goes keeps it alive until it ends.
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "store/cart_backend.h"

namespace dz::store {
class EditCart;
}

namespace dz::ui {

class AppContext;

class CartBackendRef : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the order screens")

 public:
  // The new order of the active customer over the context's app state.
  static CartBackendRef* forAppState(AppContext& context, QObject* parent);
  // A placed order being edited; the ref keeps `cart` alive.
  static CartBackendRef* forEditCart(std::shared_ptr<store::EditCart> cart, QObject* parent);

  store::CartBackend& cart() const { return *cart_; }
  const std::shared_ptr<store::CartBackend>& cartPtr() const { return cart_; }

 signals:
  // The cart's lines, prices, notes, discount, date, mode or readiness may have changed.
  void changed();

 private:
  CartBackendRef(std::shared_ptr<store::CartBackend> cart, QObject* parent);

  std::shared_ptr<store::CartBackend> cart_;
  std::vector<boost::signals2::scoped_connection> connections_;
};

}  // namespace dz::ui
