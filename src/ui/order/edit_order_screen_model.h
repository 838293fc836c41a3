#pragma once
// EditOrderScreenModel: the screen that edits an order already placed. It makes one EditCart for
// the order (found among the app state's orders of the customer) with the app state as its host,
// and hands it to the order workspace as its cart; nothing is written until the workspace's save
// succeeds. It owns the screen's two flags: the compact cart page and the scanner sheet, whose
// every product adds one unit to the edited order.
//
// The screen ends by a successful save (saved()) or by the close button (close()): both emit
// closeRequested, and the host dismisses the screen, dropping the EditCart with its unsaved
// edits. When the host clears `orderId` the cart is kept for the leaving screen but never
// reused: setting an order id again starts from the order as stored.
//
// GUI thread only.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "ui/bridge/app_context.h"
#include "ui/order/cart_backend_ref.h"

namespace dz::store {
class EditCart;
}

namespace dz::ui {

class EditOrderScreenModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // Inputs: the order to edit and its customer.
  Q_PROPERTY(QString orderId READ orderId WRITE setOrderId NOTIFY inputsChanged)
  Q_PROPERTY(QString shopId READ shopId WRITE setShopId NOTIFY inputsChanged)

  // The workspace's cart: the order's EditCart; null while the order is not found.
  Q_PROPERTY(CartBackendRef* backend READ backend NOTIFY backendChanged)
  // "تعديل الطلب", then a blank and the order's number when it has one.
  Q_PROPERTY(QString title READ title NOTIFY titleChanged)
  Q_PROPERTY(QString closeLabel READ closeLabel CONSTANT)
  // The cart pane's confirm title: "حفظ التعديل".
  Q_PROPERTY(QString saveTitle READ saveTitle CONSTANT)
  // The compact layout's cart page is open.
  Q_PROPERTY(bool cartOpen READ cartOpen WRITE setCartOpen NOTIFY cartOpenChanged)
  // The scanner sheet is open.
  Q_PROPERTY(bool scanOpen READ scanOpen NOTIFY scanOpenChanged)

 public:
  explicit EditOrderScreenModel(QObject* parent = nullptr);
  ~EditOrderScreenModel() override;

  QString orderId() const { return orderId_; }
  void setOrderId(const QString& id);
  QString shopId() const { return shopId_; }
  void setShopId(const QString& id);

  CartBackendRef* backend() const { return backend_; }
  QString title() const;
  QString closeLabel() const;
  QString saveTitle() const;
  bool cartOpen() const { return cartOpen_; }
  void setCartOpen(bool open);
  bool scanOpen() const { return scanOpen_; }

  // The edited order's cart; null while the order is not found.
  const std::shared_ptr<store::EditCart>& editCart() const { return cart_; }

  // The workspace's scan button and the sheet's close (whatever closes it).
  Q_INVOKABLE void openScanner();
  Q_INVOKABLE void closeScanner();
  // A product the scanner read: one more unit of it in the edited order (a new line of 1 when
  // the order does not hold it).
  Q_INVOKABLE void addScannedProduct(const QString& productId);
  // The close button: leave without saving.
  Q_INVOKABLE void close();
  // The workspace's save succeeded.
  Q_INVOKABLE void saved();

 signals:
  void inputsChanged();
  void backendChanged();
  void titleChanged();
  void cartOpenChanged();
  void scanOpenChanged();
  // The host should dismiss the screen.
  void closeRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  // Makes the EditCart when the order is known and no usable cart exists yet.
  void makeCart();

  QString orderId_;
  QString shopId_;
  std::shared_ptr<store::EditCart> cart_;
  QPointer<CartBackendRef> backend_;
  // The host cleared the order id: the cart serves the leaving screen only.
  bool cartSpent_ = false;
  bool cartOpen_ = false;
  bool scanOpen_ = false;
};

}  // namespace dz::ui
