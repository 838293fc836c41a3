/*
 * Keeps a copy of the app state's confirmed receipt and derives from it, the placed order's ids
 * and status, the session lists and the printer the texts and flags the card shows. attach() sets
 * up the watchers; from then on a change in the app state or the printer arrives as a signal, and
 * the getters read the current values again instead of caching them. Actions go the other way, to
 * the printer or the app state, and closing the card only clears app state, which comes back
 * through onReceipt(). Before attach() the getters fall back to empty or default values.
 */
#include "ui/shell/order_confirmed_model.h"

#include <QPointer>

#include <limits>
#include <memory>
#include <utility>

#include "model/number_format.h"
#include "model/registries.h"
#include "printing/receipt_builder.h"
#include "state/app_state.h"
#include "ui/kit/qt_text.h"
#include "ui/shell/shell_texts.h"

namespace dz::ui {

namespace st = shell_texts;
using printing::PrinterState;

// ---- Rules

bool confirmedOrderOffersDelivery(const std::optional<model::Order>& placedOrder,
                                  std::optional<model::OrderStatus> lastPlacedStatus) {
  // An order found in the session decides alone: a pending one outside delivery mode gives false
  // even if the last status says confirmed.
  if (placedOrder) {
    return placedOrder->status == model::OrderStatus::confirmed ||
           (placedOrder->status == model::OrderStatus::pending &&
            placedOrder->fulfillmentMode == model::FulfillmentMode::delivery);
  }
  // An empty optional compares unequal to both values, so no status means no offer.
  return lastPlacedStatus == model::OrderStatus::confirmed ||
         lastPlacedStatus == model::OrderStatus::delivered;
}

bool printerShowsPrintButton(std::optional<PrinterState> state) {
  return state == PrinterState::ready || state == PrinterState::printing;
}

std::string printFailureToast(const std::optional<std::string>& lastError) {
  return lastError && !lastError->empty() ? *lastError : std::string(st::kConfirmedPrintFailed);
}

std::int64_t receiptItemCount(const state::ReceiptSnapshot& receipt) {
  std::int64_t count = 0;
  // Sums quantities, not lines: lines of 2, 1 and 4 give 7, and a receipt without lines gives 0.
  for (const auto& line : receipt.lines) count += line.qty;
  return count;
}

model::Instant seededDeliverDate(std::string_view timeZone, model::Instant now) {
  // Goes through the day's text to drop the time of day. With the business day starting at 05:00,
  // 02:00 on the 10th still yields the 9th, and the result is the first instant of the 9th.
  return model::parseDayStringInTimeZone(model::businessDayString(timeZone, now), timeZone);
}

void dismissConfirmedOrder(state::AppState& app) {
  // The receipt alone decides whether the card is presented. The status must go as well, because
  // the delivery rule falls back on it when no order is found.
  app.lastConfirmedReceipt.set(std::nullopt);
  app.lastPlacedOrderId.set(std::nullopt);
  app.lastPlacedShopId.set(std::nullopt);
  app.lastPlacedStatus.set(std::nullopt);
}

// ---- The model

OrderConfirmedModel::OrderConfirmedModel(QObject* parent) : ViewModel(parent) {
  // The button and picker flags depend on both the placement and the picker state, but a property
  // has a single notify signal, so both sources are forwarded into deliveryRowChanged.
  connect(this, &OrderConfirmedModel::placementChanged, this,
          &OrderConfirmedModel::deliveryRowChanged);
  connect(this, &OrderConfirmedModel::showDeliverDateChanged, this,
          &OrderConfirmedModel::deliveryRowChanged);
}

OrderConfirmedModel::~OrderConfirmedModel() = default;

void OrderConfirmedModel::attach(AppContext& context) {
  auto& s = context.app();
  bridge_.watch([this] { onReceipt(); }, s.lastConfirmedReceipt);
  bridge_.watch([this] { emit placementChanged(); }, s.lastPlacedOrderId, s.lastPlacedShopId,
                s.lastPlacedStatus, s.sessionOrders, s.sessionPayments, s.syncedCustomers,
                s.tenant);
  // Without a printer nothing is watched, and printerState() stays empty, which shows the warning
  // row.
  if (auto* printer = context.printer()) {
    bridge_.watch([this] { emit printerChanged(); }, printer->state());
  }
  // Takes up a receipt that was set before the model was attached.
  onReceipt();
}

void OrderConfirmedModel::onReceipt() {
  const auto& current = appContext()->app().lastConfirmedReceipt.get();
  // An equal receipt must not count as a new appearance: appear() would close an open payment form
  // and reset the picked day.
  if (current == receipt_) return;
  // Read before receipt_ is replaced, since presented() looks at it. When one receipt follows
  // another it stays true, so appear() runs but presentedChanged is not emitted.
  const bool wasPresented = presented();
  receipt_ = current;
  if (receipt_) appear();
  else setPayOpen(false);
  emit receiptChanged();
  emit placementChanged();
  if (wasPresented != presented()) emit presentedChanged();
}

void OrderConfirmedModel::appear() {
  ++appearance_;
  setPayOpen(false);
  setShowDeliverDate(false);
  // Forgets the earlier request, so delivery can be offered again in this appearance.
  deliveryRequestedFor_.reset();
  deliverDate_ = seededDeliverDate(timeZone(), appContext()->app().now());
  emit deliverDateChanged();
}

std::string OrderConfirmedModel::timeZone() const {
  return attached() ? appContext()->app().tenant.get().timezone : std::string();
}

QVariantMap OrderConfirmedModel::texts() const {
  return {{"title", toQString(st::kConfirmedTitle)},
          {"printTitle", toQString(st::kConfirmedPrint)},
          {"printerWarning", toQString(st::kConfirmedPrinterWarning)},
          {"shareThermal", toQString(st::kConfirmedShareThermal)},
          {"shareThermalLabel", toQString(st::kConfirmedShareThermalLabel)},
          {"shareA4", toQString(st::kConfirmedShareA4)},
          {"shareA4Label", toQString(st::kConfirmedShareA4Label)},
          {"deliver", toQString(st::kConfirmedDeliver)},
          {"deliverHint", toQString(st::kConfirmedDeliverHint)},
          {"deliverDateLabel", toQString(st::kConfirmedDeliverDate)},
          {"deliverConfirm", toQString(st::kConfirmedDeliverConfirm)},
          {"payment", toQString(st::kConfirmedPayment)},
          {"done", toQString(st::kConfirmedDone)}};
}

QString OrderConfirmedModel::message() const {
  const std::string shop = receipt_ ? receipt_->shopName : std::string();
  return toQString(st::kConfirmedMessagePrefix) + toQString(shop) +
         toQString(st::kConfirmedMessageSuffix);
}

QString OrderConfirmedModel::itemCountText() const {
  const auto count = receipt_ ? receiptItemCount(*receipt_) : 0;
  return QString::fromStdString(model::formatNumber(static_cast<double>(count), 2)) +
         toQString(st::kConfirmedItemsSuffix);
}

QString OrderConfirmedModel::totalText() const {
  // The total in the tenant's decimals: two would cut a third decimal off (12.345 as 12.35).
  const int decimals =
      attached() ? static_cast<int>(appContext()->app().tenant->currencyDecimals) : 2;
  return QString::fromStdString(model::formatNumber(receipt_ ? receipt_->total : 0, decimals));
}

// ---- Printing

std::optional<PrinterState> OrderConfirmedModel::printerState() const {
  // An empty result equals neither ready nor printing, so callers need no separate test for a
  // missing printer.
  if (!attached() || appContext()->printer() == nullptr) return std::nullopt;
  return appContext()->printer()->state().get();
}

bool OrderConfirmedModel::printShown() const { return printerShowsPrintButton(printerState()); }

bool OrderConfirmedModel::printEnabled() const {
  return printerState() == PrinterState::ready && !printing_;
}

QString OrderConfirmedModel::printHint() const {
  const bool busy = printerState() == PrinterState::printing || printing_;
  return toQString(busy ? st::kConfirmedPrinting : st::kConfirmedPrintHint);
}

void OrderConfirmedModel::printReceipt() {
  if (!attached() || !receipt_ || printing_) return;
  printing::PrinterManager* printer = appContext()->printer();
  // A job already prints (the button is disabled then; a tap may still arrive before the next
  // frame): the manager would refuse it and report the printer as not connected.
  if (printer == nullptr || printer->state().get() == PrinterState::printing) return;
  // Set before print(), because the completion may run inside that call; set afterwards, the flag
  // would stay true with nothing left to clear it. appear() leaves it alone, so a running print
  // also blocks the button for a following receipt.
  printing_ = true;
  emit printerChanged();
  // The completion may run inside print() (a refusal) or later, from the radio; the card may be
  // gone by then, while the toast belongs to the app state.
  QPointer<OrderConfirmedModel> self(this);
  // Weak pointers keep a pending print from extending the life of the app state or the printer
  // manager. If the manager is gone, the toast uses the default text.
  std::weak_ptr<state::AppState> weakApp = appContext()->appPtr();
  std::weak_ptr<printing::PrinterManager> weakPrinter = appContext()->printerPtr();
  printer->print(printing::receiptDataFromSnapshot(*receipt_),
                 [self, weakApp, weakPrinter](bool success) {
                   if (self) {
                     self->printing_ = false;
                     emit self->printerChanged();
                   }
                   if (success) return;
                   const auto app = weakApp.lock();
                   if (!app) return;
                   const auto printer = weakPrinter.lock();
                   app->showToast(printFailureToast(printer ? printer->lastError().get()
                                                            : std::nullopt));
                 });
}

std::optional<printing::ReceiptData> OrderConfirmedModel::receiptToShare() const {
  if (!receipt_) return std::nullopt;
  return printing::receiptDataFromSnapshot(*receipt_);
}

// ---- The placed order

std::optional<model::Order> OrderConfirmedModel::placedOrder() const {
  if (!attached()) return std::nullopt;
  const auto& s = appContext()->app();
  const auto& orderId = s.lastPlacedOrderId.get();
  const auto& shopId = s.lastPlacedShopId.get();
  if (!orderId || !shopId) return std::nullopt;
  const auto& byShop = s.sessionOrders.get();
  const auto orders = byShop.find(*shopId);
  if (orders == byShop.end()) return std::nullopt;
  // Returns a copy, so the result stays valid when the session lists change. An order not listed
  // yet gives none, and callers then fall back on the last placed id or status.
  for (const model::Order& order : orders->second) {
    if (order.id == *orderId) return order;
  }
  return std::nullopt;
}

std::optional<model::Shop> OrderConfirmedModel::placedShop() const {
  if (!attached()) return std::nullopt;
  const auto& shopId = appContext()->app().lastPlacedShopId.get();
  if (!shopId) return std::nullopt;
  const auto& index = model::catalogShopIndex();
  const auto shop = index.find(*shopId);
  if (shop == index.end()) return std::nullopt;
  return shop->second;
}

bool OrderConfirmedModel::deliveryRequested() const {
  // The first test matters: two empty optionals compare equal, so without it a card with no
  // request and no placed order would count as requested.
  return attached() && deliveryRequestedFor_ &&
         deliveryRequestedFor_ == appContext()->app().lastPlacedOrderId.get();
}

bool OrderConfirmedModel::offersDelivery() const {
  if (!attached() || deliveryRequested()) return false;
  return confirmedOrderOffersDelivery(placedOrder(), appContext()->app().lastPlacedStatus.get());
}

// ---- Delivery

void OrderConfirmedModel::setShowDeliverDate(bool show) {
  if (show == showDeliverDate_) return;
  showDeliverDate_ = show;
  emit showDeliverDateChanged();
}

QString OrderConfirmedModel::deliverDay() const {
  return QString::fromStdString(model::dayStringInTimeZone(deliverDate_, timeZone()));
}

void OrderConfirmedModel::openDeliverDate() {
  if (offersDelivery()) setShowDeliverDate(true);
}

void OrderConfirmedModel::pickDeliverDay(const QString& day) {
  // Only checks the text; the stored instant comes from the parse in the tenant's zone below.
  // Unreadable text keeps the day picked before.
  const auto date = model::tryParseDayString(day.toStdString());
  if (!date) return;
  deliverDate_ = model::parseDayStringInTimeZone(day.toStdString(), timeZone());
  emit deliverDateChanged();
}

void OrderConfirmedModel::confirmDelivery() {
  if (attached() && offersDelivery()) {
    auto& s = appContext()->app();
    const std::string day = model::dayStringInTimeZone(deliverDate_, timeZone());
    const auto& shopId = s.lastPlacedShopId.get();
    const auto& orderId = s.lastPlacedOrderId.get();
    const auto order = placedOrder();
    // Not offered while the attempt runs nor after it recorded the delivery; offered again in
    // this appearance when it recorded nothing.
    const unsigned appearance = appearance_;
    QPointer<OrderConfirmedModel> self(this);
    // Marks the order as requested while the call's arguments are built, so the mark is in place
    // even if the completion runs inside the call. The returned callback holds copies, as it may
    // outlive this function.
    const auto requestFor = [&](const std::string& id) {
      deliveryRequestedFor_ = id;
      return [self, appearance, id](bool delivered) {
        // The mark is lifted only for a failed attempt of the same appearance and order. If an
        // attempt began in appearance 3 and fails in appearance 4, it changes nothing.
        if (delivered || self.isNull() || self->appearance_ != appearance ||
            self->deliveryRequestedFor_ != id) {
          return;
        }
        self->deliveryRequestedFor_.reset();
        emit self->placementChanged();
      };
    };
    // The full order is passed when the session holds it, otherwise just its id. Without a
    // customer id neither call is made.
    if (order && shopId) {
      s.deliverOrder(*order, *shopId, day, requestFor(order->id));
    } else if (orderId && shopId) {
      s.deliverOrderInStore(*orderId, *shopId, day, requestFor(*orderId));
    }
    emit placementChanged();
  }
  // Runs in every case, so the picker also closes when delivery is no longer offered.
  setShowDeliverDate(false);
}

// ---- Payment and closing

void OrderConfirmedModel::setPayOpen(bool open) {
  if (open == payOpen_) return;
  payOpen_ = open;
  emit payOpenChanged();
  // paymentShown depends on payOpen_ but notifies through placementChanged, so both signals are
  // needed.
  emit placementChanged();
}

QString OrderConfirmedModel::shopName() const {
  const auto shop = placedShop();
  return shop ? toQString(shop->name) : QString();
}

double OrderConfirmedModel::balance() const {
  const auto shop = placedShop();
  if (!shop) return 0;
  // NaN marks a balance the app state cannot give, as distinct from 0 for no known customer. It
  // compares unequal even to itself, so test for it with isNaN. A found customer implies the model
  // is attached.
  return appContext()->app().balance(shop->id).value_or(std::numeric_limits<double>::quiet_NaN());
}

QString OrderConfirmedModel::paymentOrderId() const {
  if (const auto order = placedOrder()) return toQString(order->id);
  if (!attached()) return {};
  // Lets a payment name the order before the session lists hold it.
  const auto& id = appContext()->app().lastPlacedOrderId.get();
  return id ? toQString(*id) : QString();
}

QString OrderConfirmedModel::paymentShopId() const {
  const auto shop = placedShop();
  return shop ? toQString(shop->id) : QString();
}

void OrderConfirmedModel::openPayment() {
  if (hasShop()) setPayOpen(true);
}

void OrderConfirmedModel::dismiss() {
  // receipt_ is not touched here; the watcher on the cleared receipt updates it and emits the
  // signals.
  if (attached()) dismissConfirmedOrder(appContext()->app());
}

}  // namespace dz::ui
