// Order lifecycle: confirming a draft, recording a delivery (also by order id), cancelling and
// editing a placed order, and the payment-adjust prompt an edit may raise.

// GCC 12 inlines Asio's coroutine frame allocation (aligned_alloc, released with free) and then
// reports the pair as mismatched; it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <algorithm>
#include <cmath>
#include <exception>
#include <tuple>
#include <utility>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "engine/async/cancellation.h"
#include "model/cash_rounding.h"
#include "model/day_text.h"
#include "model/money_amount.h"
#include "model/registries.h"
#include "state/action_support.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "state/write_outcome.h"
#include "state/order_texts.h"
#include "state/order_totals.h"
#include "state/payment_rules.h"
#include "store/rep_discounts.h"

namespace dz::state {
namespace asio = boost::asio;

namespace {

// True when the store now holds order `orderId` with `status`; false when it holds another
// status, no such order, or cannot be read (the write stands; only its toast is left out).
asio::awaitable<bool> storedStatusIs(store::CommerceStore& store, std::string orderId,
                                     model::OrderStatus status) {
  try {
    const std::optional<model::Order> order = co_await store.loadOrder(std::move(orderId));
    co_return order && order->status == status;
  } catch (...) {
    co_return false;
  }
}

// False when a line is priced below its product's minimum: the first synced product with the
// line's id counts; a product that is not synced, or has no minimum, passes any price.
// Whether the edited lines and the rep's discount hold only amounts of money, at the catalogue's
// list prices and the lines' own.
bool editAmountsHeld(const std::vector<store::OrderItemWrite>& lines, double discount) {
  const auto& catalogue = model::catalogProductIndex();
  std::vector<model::HeldLine> held;
  held.reserve(lines.size());
  for (const store::OrderItemWrite& line : lines) {
    const auto product = catalogue.find(line.productId);
    // A catalogue price that cannot be read leaves the line's own price as its only figure.
    const double list = product == catalogue.end()
                            ? 0.0
                            : product->second.price.value_or(line.unitPrice);
    held.push_back({list, line.unitPrice, line.qty});
  }
  return model::cartAmountsHeld(held, discount);
}

bool editPricesAllowed(const std::vector<store::SyncedProduct>& products,
                       const std::vector<store::OrderItemWrite>& lines) {
  for (const store::OrderItemWrite& line : lines) {
    const auto product = std::find_if(products.begin(), products.end(),
                                      [&](const auto& p) { return p.id == line.productId; });
    if (product == products.end() || !product->minPrice) continue;
    // Written so that a price that is not a number fails too.
    if (!(*product->minPrice <= line.unitPrice)) return false;
  }
  return true;
}

// Writes the edit, with the rep's own discount recorded beside the stored one (and the amounts
// a write-off left, for a write-off), in one write transaction; a failure is logged, toasted
// and passed on.
asio::awaitable<void> writeEdit(AppState& state, std::string orderId,
                                std::vector<store::OrderItemWrite> lines, std::string note,
                                double storedDiscount, double repDiscount,
                                std::optional<model::OrderAmounts> writeOff = std::nullopt) {
  try {
    co_await state.store->db()->writeTransaction([&orderId, &lines, &note, storedDiscount,
                                                  repDiscount,
                                                  &writeOff](engine::Transaction& transaction) {
      store::CommerceStore::editOrder(transaction, orderId, lines, storedDiscount, note);
      store::recordRepDiscount(transaction, orderId, repDiscount, writeOff);
    });
  } catch (...) {
    logActionFailure("editOrder");
    state.showToast(kToastEditFailed);
    throw;
  }
}

// The rep's discount this device recorded for order `orderId`, or nothing when it recorded
// none or the record cannot be read; a cancellation is passed on.
asio::awaitable<std::optional<model::RecordedRepDiscount>> recordedOrNothing(
    store::CommerceStore& store, std::string orderId) {
  try {
    co_return co_await store.recordedRepDiscount(std::move(orderId));
  } catch (...) {
    if (engine::isCancellation(std::current_exception())) throw;
  }
  co_return std::nullopt;
}

// What writing `written` over its stored version changes in its customer's orders; an order
// the mirror does not hold yet comes in as the newest.
AppState::LedgerChange replacingOrder(model::Order written) {
  return [written = std::move(written)](std::vector<model::Order>& orders,
                                        std::vector<model::Payment>&) {
    for (model::Order& stored : orders) {
      if (stored.id == written.id) {
        stored = written;
        return;
      }
    }
    orders.insert(orders.begin(), written);
  };
}

// A draft counts in no balance; confirming it, or delivering a delivery-mode draft, brings its
// total into the customer's balance. True, after toasting kToastAmountTooLarge, when that
// balance would pass the bound (AppState::balanceWouldPassBound).
bool refuseBalancePastBound(AppState& state, const model::Order& order,
                            model::OrderStatus status) {
  model::Order changed = order;
  changed.status = status;
  if (!state.balanceWouldPassBound(order.customerId, replacingOrder(std::move(changed)))) {
    return false;
  }
  state.showToast(kToastAmountTooLarge);
  return true;
}

}  // namespace

void AppState::confirmPendingOrder(const model::Order& order, const std::string& /*customerId*/,
                                  std::function<void(bool)> done) {
  if (!isStoreReady.get() || order.status != model::OrderStatus::pending) {
    if (done) done(false);
    return;
  }
  // Confirming sells the order's lines at their amounts: an order the store could not read has
  // no quantities or amounts to sell at.
  if (order.unreadable) {
    showToast(kAmountUnreadable);
    if (done) done(false);
    return;
  }
  if (refuseBalancePastBound(*this, order, model::OrderStatus::confirmed)) {
    if (done) done(false);
    return;
  }
  auto task = [](std::shared_ptr<AppState> self, model::Order order,
                 std::function<void(bool)> done) -> asio::awaitable<void> {
    const auto report = [&done](bool confirmed) {
      if (done) done(confirmed);
    };
    std::vector<store::SaleLinePlan> plan;
    if (order.fulfillmentMode != model::FulfillmentMode::delivery) {
      auto planned = co_await self->planStoredOrderSale(order);
      if (!planned) {  // the planner has asked for a stock source
        report(false);
        co_return;
      }
      plan = std::move(*planned);
    }
    try {
      co_await self->store->setOrderStatus(order.id, std::move(plan));
    } catch (...) {
      logActionFailure("placePendingOrder");
      self->showToast(kToastConfirmFailed);
      report(false);
      co_return;
    }
    co_await refreshQueueCountAfterWrite(*self, /*renotifyOnFailure=*/false);
    const bool confirmed =
        co_await storedStatusIs(*self->store, order.id, model::OrderStatus::confirmed);
    if (confirmed) self->showToast(kToastOrderConfirmed);
    report(confirmed);
  };
  asio::co_spawn(mainExecutor(), task(shared_from_this(), order, std::move(done)),
                 asio::detached);
}

void AppState::deliverOrder(const model::Order& order, const std::string& /*customerId*/,
                            std::optional<std::string> deliveryDate,
                            std::function<void(bool)> done) {
  const auto report = [&done](bool delivered) {
    if (done) done(delivered);
  };
  if (!isStoreReady.get()) return report(false);
  // A van draft is confirmed before it can be delivered.
  const bool deliverable =
      order.status == model::OrderStatus::confirmed ||
      (order.status == model::OrderStatus::pending &&
       order.fulfillmentMode == model::FulfillmentMode::delivery);
  if (!deliverable) return report(false);
  // Delivering hands over the order's lines and what the customer owes for them: an order the
  // store could not read has no quantities or amounts to deliver, and nothing is written.
  if (order.unreadable) {
    showToast(kAmountUnreadable);
    return report(false);
  }
  if (refuseBalancePastBound(*this, order, model::OrderStatus::delivered)) return report(false);
  std::string date = deliveryDate ? std::move(*deliveryDate)
                                  : model::businessDayString(tenant->timezone, now());
  auto task = [](std::shared_ptr<AppState> self, model::Order order, std::string date,
                 std::function<void(bool)> done) -> asio::awaitable<void> {
    const auto report = [&done](bool delivered) {
      if (done) done(delivered);
    };
    // A van order's stock left at confirmation; a delivery order's leaves now.
    std::vector<store::SaleLinePlan> plan;
    if (order.fulfillmentMode == model::FulfillmentMode::delivery) {
      auto planned = co_await self->planStoredOrderSale(order);
      if (!planned) {
        report(false);
        co_return;
      }
      plan = std::move(*planned);
    }
    try {
      co_await self->store->markOrderDelivered(order.id, std::move(date), std::move(plan));
    } catch (...) {
      logActionFailure("deliverOrder");
      self->showToast(kToastDeliveryFailed);
      report(false);
      co_return;
    }
    co_await refreshQueueCountAfterWrite(*self, /*renotifyOnFailure=*/false);
    const bool delivered =
        co_await storedStatusIs(*self->store, order.id, model::OrderStatus::delivered);
    if (delivered) self->showToast(kToastDeliveryRecorded);
    report(delivered);
  };
  asio::co_spawn(mainExecutor(),
                 task(shared_from_this(), order, std::move(date), std::move(done)),
                 asio::detached);
}

void AppState::deliverOrderInStore(const std::string& orderId, const std::string& customerId,
                                   std::optional<std::string> deliveryDate,
                                   std::function<void(bool)> done) {
  if (!isStoreReady.get()) {
    if (done) done(false);
    return;
  }
  auto task = [](std::shared_ptr<AppState> self, std::string orderId, std::string customerId,
                 std::optional<std::string> deliveryDate,
                 std::function<void(bool)> done) -> asio::awaitable<void> {
    std::optional<model::Order> order;
    try {
      order = co_await self->store->loadOrder(orderId);
    } catch (...) {
      order.reset();
    }
    if (!order) {
      self->showToast(kToastDeliveryFailed);
      if (done) done(false);
      co_return;
    }
    self->deliverOrder(*order, customerId, std::move(deliveryDate), std::move(done));
  };
  asio::co_spawn(mainExecutor(),
                 task(shared_from_this(), orderId, customerId, std::move(deliveryDate),
                      std::move(done)),
                 asio::detached);
}

void AppState::cancelOrder(const model::Order& order) {
  if (!isStoreReady.get()) return;
  auto task = [](std::shared_ptr<AppState> self, std::string orderId) -> asio::awaitable<void> {
    try {
      co_await self->store->cancelOrder(std::move(orderId));
    } catch (...) {
      logActionFailure("cancelOrder");
      self->showToast(kToastCancelFailed);
      co_return;
    }
    co_await refreshQueueCountAfterWrite(*self, /*renotifyOnFailure=*/false);
    self->showToast(kToastOrderCancelled);
  };
  asio::co_spawn(mainExecutor(), task(shared_from_this(), order.id), asio::detached);
}

asio::awaitable<bool> AppState::editOrder(model::Order order, std::string customerId,
                                          std::vector<store::OrderItemWrite> lines,
                                          std::string note, bool skipPaymentCheck,
                                          double discount) {
  const bool allowed = isStoreReady.get() && editPricesAllowed(syncedProducts.get(), lines);
  if (!allowed) {
    if (isStoreReady.get()) showToast(kToastBelowMinimumPrice);
    co_return false;
  }
  // An order the store could not read has no values to edit from (its unreadable fields have
  // no figure), and an edit past what a sum of money holds would make the balance unreadable.
  if (order.unreadable || !order.total()) {
    showToast(kAmountUnreadable);
    co_return false;
  }
  // A line without a price of its own whose catalogue price cannot be read (EditCart::commit
  // writes it as NaN; a minimum price above refuses it first) has no price to store.
  if (std::any_of(lines.begin(), lines.end(),
                  [](const store::OrderItemWrite& line) { return std::isnan(line.unitPrice); })) {
    showToast(kToastPriceUnreadable);
    co_return false;
  }
  if (!editAmountsHeld(lines, discount)) {
    showToast(kToastAmountTooLarge);
    co_return false;
  }
  // An edit that leaves a written-off order's lines and the rep's discount as the write-off left
  // them keeps the total it left, and its record stays a write-off's; any other edit is priced
  // as a new order of its lines with the rep's discount.
  const std::optional<model::RecordedRepDiscount> recorded =
      co_await recordedOrNothing(*store, order.id);
  std::optional<EditTotals> totals = editTotalsKeptFromWriteOff(order, lines, discount, recorded);
  std::optional<model::OrderAmounts> writeOff;
  if (totals) {
    writeOff = model::OrderAmounts{.net = totals->subtotal, .total = totals->total};
  } else {
    const model::TenantSettings& settings = model::TenantSettings::current();
    totals = editTotals(lines, discount, settings.roundingIncrement,
                        model::roundingModeSetting(settings.roundingMode),
                        settings.currencyDecimals);
  }
  // Each amount of the edit is within the bound, yet the balance it leads to may not be; written,
  // that balance could not be read on any screen.
  model::Order edited = order;
  edited.items = writtenItems(lines);
  edited.discount = totals->storedDiscount;
  if (balanceWouldPassBound(order.customerId, replacingOrder(std::move(edited)))) {
    showToast(kToastAmountTooLarge);
    co_return false;
  }
  co_await writeEdit(*this, order.id, std::move(lines), std::move(note), totals->storedDiscount,
                     discount, writeOff);
  co_await refreshQueueCountAfterWrite(*this, /*renotifyOnFailure=*/false);
  showToast(kToastOrderEdited);

  if (!skipPaymentCheck) {
    // The order was readable (checked above), so its old total is known.
    const double oldTotal = order.total().value_or(0);
    const std::optional<model::Payment> payment = latestPaymentForOrder(order.id, customerId);
    if (payment && payment->amount &&
        editCallsForPaymentAdjust(*payment->amount, oldTotal, totals->total)) {
      pendingPaymentAdjust.set(
          PaymentAdjustPrompt{model::randomUuid(), *payment, customerId, totals->total});
    }
  }
  co_return true;
}

asio::awaitable<bool> AppState::writeOffResidual(model::Order order,
                                                  std::vector<store::OrderItemWrite> lines,
                                                  double residual) {
  if (!isStoreReady.get()) co_return false;
  // As editOrder: an order the store could not read has no total to write a remainder off, and
  // nothing is written back in place of the amounts it could not read.
  const std::optional<double> oldTotal = order.total();
  if (order.unreadable || !oldTotal || !forgivenessLines(order)) {
    showToast(kAmountUnreadable);
    co_return false;
  }
  if (!editPricesAllowed(syncedProducts.get(), lines)) {
    showToast(kToastBelowMinimumPrice);
    co_return false;
  }
  // Without the record the rep's discount is recovered from the order's amounts alone.
  const std::optional<model::RecordedRepDiscount> recorded =
      co_await recordedOrNothing(*store, order.id);
  const std::optional<double> repDiscount = store::repDiscountOn(order, recorded);
  if (!repDiscount) {
    showToast(kAmountUnreadable);
    co_return false;
  }
  const WriteOffTotals totals = writeOffTotals(lines, *oldTotal, *repDiscount, residual);
  co_await writeEdit(*this, order.id, std::move(lines), std::move(order.note),
                     totals.storedDiscount, totals.repDiscount,
                     model::OrderAmounts{.net = totals.subtotal, .total = totals.total});
  co_await refreshQueueCountAfterWrite(*this, /*renotifyOnFailure=*/false);
  showToast(kToastOrderEdited);
  co_return true;
}

std::optional<model::Payment> AppState::latestPaymentForOrder(
    const std::string& orderId, const std::string& customerId) const {
  const auto& byCustomer = sessionPayments.get();
  const auto payments = byCustomer.find(customerId);
  if (payments == byCustomer.end()) return std::nullopt;
  const model::Payment* latest = nullptr;
  for (const model::Payment& payment : payments->second) {
    if (payment.orderId != orderId) continue;
    if (!latest || std::tie(latest->date, latest->id) < std::tie(payment.date, payment.id)) {
      latest = &payment;
    }
  }
  if (!latest) return std::nullopt;
  return *latest;
}

}  // namespace dz::state
