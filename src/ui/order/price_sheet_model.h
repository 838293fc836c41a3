#pragma once
// PriceSheetModel: the sheet that sets the unit price of one cart line. It shows the catalogue
// price, the customer's last sale price (new orders only) and the product's minimum; it reads
// the typed text (readAmount), cash-rounds it, refuses a price below the minimum or below 0 or
// one whose line or cart would hold more than a sum of money,
// tells the rep when rounding changes the price, and saves or removes the line's override.
//
// GUI thread only. Nothing reaches the cart before save() or reset().
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include <boost/signals2/connection.hpp>

#include "ui/bridge/app_context.h"
#include "ui/order/cart_backend_ref.h"

namespace dz::ui {

class PriceSheetModel : public ViewModel {
  Q_OBJECT
  QML_ELEMENT

  // ---- Inputs
  Q_PROPERTY(CartBackendRef* backend READ backend WRITE setBackend NOTIFY refreshed)
  Q_PROPERTY(QString productId READ productId WRITE setProductId NOTIFY refreshed)
  // The price field's text; starts empty each time the sheet is shown.
  Q_PROPERTY(QString text READ text WRITE setText NOTIFY refreshed)

  // ---- Derived
  Q_PROPERTY(QString productName READ productName NOTIFY refreshed)
  Q_PROPERTY(QString currency READ currency NOTIFY refreshed)
  Q_PROPERTY(QString listPriceText READ listPriceText NOTIFY refreshed)
  Q_PROPERTY(bool hasLastSalePrice READ hasLastSalePrice NOTIFY refreshed)
  Q_PROPERTY(QString lastSalePriceText READ lastSalePriceText NOTIFY refreshed)
  Q_PROPERTY(bool hasMinPrice READ hasMinPrice NOTIFY refreshed)
  Q_PROPERTY(QString minPriceText READ minPriceText NOTIFY refreshed)
  // The field's placeholder: the line's current price ("12", "12.5").
  Q_PROPERTY(QString currentPriceText READ currentPriceText NOTIFY refreshed)
  Q_PROPERTY(bool isBelowMinimum READ isBelowMinimum NOTIFY refreshed)
  Q_PROPERTY(bool canSave READ canSave NOTIFY refreshed)
  Q_PROPERTY(bool hasOverride READ hasOverride NOTIFY refreshed)
  // The line under the field: the refusal, the rounding hint, or "" for none.
  Q_PROPERTY(QString messageText READ messageText NOTIFY refreshed)
  // "alert" with the refusal, "tag" with the rounding hint.
  Q_PROPERTY(QString messageIcon READ messageIcon NOTIFY refreshed)
  Q_PROPERTY(bool messageIsRefusal READ isRefused NOTIFY refreshed)
  // 380 with an override (the reset button shows), 320 without.
  Q_PROPERTY(int sheetHeight READ sheetHeight NOTIFY refreshed)

 public:
  explicit PriceSheetModel(QObject* parent = nullptr);

  CartBackendRef* backend() const { return backend_; }
  void setBackend(CartBackendRef* backend);
  QString productId() const { return productId_; }
  void setProductId(const QString& productId);
  QString text() const { return text_; }
  void setText(const QString& text);

  QString productName() const { return productName_; }
  QString currency() const { return currency_; }
  // The catalogue price; "—" (kNoFigure) when the store could not read it.
  QString listPriceText() const;
  bool hasLastSalePrice() const { return lastSalePrice_.has_value(); }
  QString lastSalePriceText() const { return amountText(lastSalePrice_.value_or(0)); }
  bool hasMinPrice() const { return minPrice_.has_value(); }
  QString minPriceText() const { return amountText(minPrice_.value_or(0)); }
  QString currentPriceText() const;
  bool isBelowMinimum() const;
  // The typed price would leave the cart holding more than amounts of money
  // (model::cartAmountsHeld): the sheet refuses it with kAmountTooLarge.
  bool isTooLarge() const;
  // Below the minimum or too large: the message is a refusal.
  bool isRefused() const;
  bool canSave() const;
  bool hasOverride() const { return hasOverride_; }
  QString messageText() const;
  QString messageIcon() const;
  int sheetHeight() const { return hasOverride_ ? 380 : 320; }

  std::optional<double> typedPrice() const { return typedPrice_; }
  std::optional<double> roundedPrice() const { return roundedPrice_; }
  bool roundingChangesPrice() const;

  // Stores the rounded price (removing the override when it equals the catalogue price) and
  // asks to be dismissed; nothing while canSave is false.
  Q_INVOKABLE void save();
  // Removes the line's override and asks to be dismissed.
  Q_INVOKABLE void reset();

 signals:
  void refreshed();
  // The sheet is done: the owner clears its flag.
  void dismissRequested();

 protected:
  void attach(AppContext& context) override;

 private:
  void refresh();
  QString amountText(double value) const;
  // The same with the currency, as one amount (formatMoney), for the sheet's messages.
  QString moneyText(double value) const;

  QPointer<CartBackendRef> backend_;
  QMetaObject::Connection backendConnection_;
  QString productId_;
  QString text_;

  QString productName_;
  QString currency_;
  int decimals_ = 2;
  std::optional<double> listPrice_ = 0.0;  // absent when the stored price cannot be read
  std::optional<double> lastSalePrice_;
  std::optional<double> minPrice_;
  std::optional<double> typedPrice_;
  std::optional<double> roundedPrice_;
  bool hasOverride_ = false;
  bool tooLarge_ = false;
  std::optional<double> currentPrice_ = 0.0;  // absent: no override and no readable price
  // The catalogue registry is rewritten after the products' own notification.
  boost::signals2::scoped_connection catalogueChanged_;
};

}  // namespace dz::ui
