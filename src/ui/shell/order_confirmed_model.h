#pragma once
// OrderConfirmedModel: the card the shell raises over everything once a new order has been
// confirmed and written. It is shown exactly while the app state holds `lastConfirmedReceipt`
// and offers the follow-up actions on that order: print the receipt on the connected printer,
// export it (80 mm or A4 PDF, through the order family's share buttons, for which it is the
// receipt source), record the delivery on a chosen day, record a payment, and close.
//
// Each appearance (the receipt turning from none to a value, or to another receipt) starts
// afresh: the payment form and the date picker closed, no delivery recorded, and the delivery
// day seeded with the tenant's business day of the app state's clock.
//
// Second taps: a print tap while this card's print runs (or any job prints) does nothing, and
// while this appearance's delivery of the placed order runs or once it was recorded, delivery of
// that order is not offered and a further confirmation records nothing; an attempt that
// recorded nothing offers it again. The app state keeps `lastPlacedStatus` at "confirmed" after a
// delivery of an order its session lists do not hold yet, so without this the card would offer
// the delivery again.
//
// GUI thread only. A print outlives the card: its failure toast still shows when the card is
// gone; only the writes to the gone card are dropped.
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <string>
#include <string_view>

#include "model/day_text.h"
#include "model/domain_types.h"
#include "printing/printer_manager.h"
#include "state/receipt_snapshot.h"
#include "ui/bridge/app_context.h"
#include "ui/order/share_receipt_model.h"

namespace dz::state {
class AppState;
}

namespace dz::ui {

// Whether the card offers the delivery of the placed order: from the order the session holds
// when there is one (confirmed, or pending in delivery mode), else from the status the
// placement left (confirmed or delivered).
bool confirmedOrderOffersDelivery(const std::optional<model::Order>& placedOrder,
                                  std::optional<model::OrderStatus> lastPlacedStatus);

// The printer can take the receipt now or is printing one: the print button shows (enabled
// only when ready); otherwise the no-printer warning shows. No printer counts as not ready.
bool printerShowsPrintButton(std::optional<printing::PrinterState> state);

// The toast of a failed print: the printer's last error when it has a text, else
// "تعذّرت الطباعة".
std::string printFailureToast(const std::optional<std::string>& lastError);

// The units on the receipt (the sum of its lines' quantities).
std::int64_t receiptItemCount(const state::ReceiptSnapshot& receipt);

// The day the delivery picker starts on: the tenant's business day of `now` (05:00 to 05:00 in
// `timeZone`), as the first instant of that day in the same zone.
model::Instant seededDeliverDate(std::string_view timeZone, model::Instant now);

// Closes the card: clears the confirmed receipt, then the placed order's id, its customer's id
// and its status, in that order.
void dismissConfirmedOrder(state::AppState& app);

class OrderConfirmedModel : public ViewModel, public ReceiptSource {
  Q_OBJECT
  QML_ELEMENT

  // The card is on screen: the app state holds a confirmed receipt.
  Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
  // The fixed texts: printTitle, printerWarning, shareThermal, shareThermalLabel, shareA4,
  // shareA4Label, deliver, deliverHint, deliverDateLabel, deliverConfirm, payment, done, title.
  Q_PROPERTY(QVariantMap texts READ texts CONSTANT)

  // From the receipt.
  Q_PROPERTY(QString message READ message NOTIFY receiptChanged)
  Q_PROPERTY(QString itemCountText READ itemCountText NOTIFY receiptChanged)
  Q_PROPERTY(QString totalText READ totalText NOTIFY receiptChanged)

  // The printer: the print button or the warning row, whether the button takes a tap, and its
  // accessibility hint.
  Q_PROPERTY(bool printShown READ printShown NOTIFY printerChanged)
  Q_PROPERTY(bool printEnabled READ printEnabled NOTIFY printerChanged)
  Q_PROPERTY(QString printHint READ printHint NOTIFY printerChanged)

  // The delivery row: shown at all, the date picker and confirm button in place of the
  // "تم التوصيل" button, and the picked day ("YYYY-MM-DD" in the tenant's zone).
  Q_PROPERTY(bool offersDelivery READ offersDelivery NOTIFY placementChanged)
  Q_PROPERTY(bool showDeliverDate READ showDeliverDate WRITE setShowDeliverDate NOTIFY
                 showDeliverDateChanged)
  Q_PROPERTY(QString deliverDay READ deliverDay NOTIFY deliverDateChanged)
  // What the row shows now: the "تم التوصيل" button, or the picker with the confirm button.
  Q_PROPERTY(bool deliverButtonShown READ deliverButtonShown NOTIFY deliveryRowChanged)
  Q_PROPERTY(bool deliverPickerShown READ deliverPickerShown NOTIFY deliveryRowChanged)

  // The payment: the button (a known customer), the form over the card and what it is given.
  Q_PROPERTY(bool hasShop READ hasShop NOTIFY placementChanged)
  Q_PROPERTY(bool payOpen READ payOpen WRITE setPayOpen NOTIFY payOpenChanged)
  Q_PROPERTY(bool paymentShown READ paymentShown NOTIFY placementChanged)
  Q_PROPERTY(QString shopName READ shopName NOTIFY placementChanged)
  Q_PROPERTY(double balance READ balance NOTIFY placementChanged)
  Q_PROPERTY(QString paymentOrderId READ paymentOrderId NOTIFY placementChanged)
  // The customer the payment is recorded for: the placed order's, whichever tab is active.
  Q_PROPERTY(QString paymentShopId READ paymentShopId NOTIFY placementChanged)

 public:
  explicit OrderConfirmedModel(QObject* parent = nullptr);
  ~OrderConfirmedModel() override;

  bool presented() const { return receipt_.has_value(); }
  QVariantMap texts() const;
  QString message() const;
  QString itemCountText() const;
  QString totalText() const;

  bool printShown() const;
  bool printEnabled() const;
  QString printHint() const;

  // The order the session lists hold for the placement, and its customer.
  std::optional<model::Order> placedOrder() const;
  std::optional<model::Shop> placedShop() const;
  bool offersDelivery() const;
  bool showDeliverDate() const { return showDeliverDate_; }
  bool deliverButtonShown() const { return offersDelivery() && !showDeliverDate_; }
  bool deliverPickerShown() const { return offersDelivery() && showDeliverDate_; }
  void setShowDeliverDate(bool show);
  model::Instant deliverDate() const { return deliverDate_; }
  QString deliverDay() const;
  // This appearance has asked the app state to record the delivery of the placed order.
  bool deliveryRequested() const;

  bool hasShop() const { return placedShop().has_value(); }
  bool payOpen() const { return payOpen_; }
  void setPayOpen(bool open);
  bool paymentShown() const { return payOpen_ && hasShop(); }
  QString shopName() const;
  double balance() const;
  QString paymentOrderId() const;
  QString paymentShopId() const;

  // The receipt the share buttons export.
  std::optional<printing::ReceiptData> receiptToShare() const override;

  // Prints the receipt; a print failure shows the printer's error, else "تعذّرت الطباعة".
  Q_INVOKABLE void printReceipt();
  // "تم التوصيل": shows the date picker and the confirm button.
  Q_INVOKABLE void openDeliverDate();
  // The picker's day ("YYYY-MM-DD", read in the tenant's zone).
  Q_INVOKABLE void pickDeliverDay(const QString& day);
  // "تأكيد التوصيل": records the delivery on the picked day, then hides the picker.
  Q_INVOKABLE void confirmDelivery();
  // "تسجيل دفعة".
  Q_INVOKABLE void openPayment();
  // "تم" or a tap on the backdrop.
  Q_INVOKABLE void dismiss();

 signals:
  void presentedChanged();
  void receiptChanged();
  void printerChanged();
  void placementChanged();
  void showDeliverDateChanged();
  void deliverDateChanged();
  void payOpenChanged();
  void deliveryRowChanged();

 protected:
  void attach(AppContext& context) override;

 private:
  void onReceipt();
  void appear();
  std::optional<printing::PrinterState> printerState() const;
  std::string timeZone() const;

  std::optional<state::ReceiptSnapshot> receipt_;
  bool payOpen_ = false;
  bool showDeliverDate_ = false;
  // The order whose delivery this appearance asked for, while the attempt runs or after it
  // recorded the delivery.
  std::optional<std::string> deliveryRequestedFor_;
  // Counts appearances, so that an attempt of an earlier one never touches a later one.
  unsigned appearance_ = 0;
  bool printing_ = false;
  model::Instant deliverDate_{};
};

}  // namespace dz::ui
