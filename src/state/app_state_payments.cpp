// Payments: recording, editing and deleting them, the forgiveness prompt, the answer to the
// payment-adjust prompt, and the cheque photos that wait on the device for the platform.

// GCC 12 inlines Asio's coroutine frame allocation (aligned_alloc, released with free) and then
// reports the pair as mismatched; it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "engine/async/cancellation.h"
#include "model/cash_rounding.h"
#include "model/day_text.h"
#include "model/money_amount.h"
#include "model/number_format.h"
#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/payment_rules.h"
#include "state/write_outcome.h"

namespace dz::state {

namespace asio = boost::asio;

namespace {

// The stored order, or nothing when it is not there or cannot be read.
asio::awaitable<std::optional<model::Order>> loadOrderOrNothing(store::CommerceStore& store,
                                                                std::string orderId) {
  try {
    co_return co_await store.loadOrder(std::move(orderId));
  } catch (...) {
    if (engine::isCancellation(std::current_exception())) throw;
  }
  co_return std::nullopt;
}

}  // namespace

ChequePhotos& AppState::chequePhotos() {
  if (!chequePhotos_) {
    chequePhotos_ = ChequePhotos::create(mainExecutor(), uploadAccess(), runtime_.applicationSupport);
  }
  return *chequePhotos_;
}

std::filesystem::path AppState::chequesDirectory() { return chequePhotos().chequesDirectory(); }

void AppState::saveChequePhoto(std::string_view jpeg, const std::string& paymentId) {
  chequePhotos().saveChequePhoto(jpeg, paymentId);
}

void AppState::deleteChequePhoto(const std::string& paymentId) {
  chequePhotos().deleteChequePhoto(paymentId);
}

asio::awaitable<void> AppState::uploadChequePhoto(std::string paymentId) {
  co_await chequePhotos().uploadChequePhoto(std::move(paymentId));
}

asio::awaitable<void> AppState::uploadPendingChequePhotos(
    std::vector<std::filesystem::path> files) {
  co_await chequePhotos().uploadPendingChequePhotos(std::move(files));
}

void AppState::retryPendingChequeUploads() {
  if (!isStoreReady.get() || !sessionReady.get()) return;
  // The photos hold the queue alive for as long as their task runs.
  chequePhotos().retryPendingChequeUploads();
}

asio::awaitable<void> AppState::recordPayment(std::string paymentId, std::string customerId,
                                              double amount, std::string method, std::string note,
                                              std::optional<std::string> orderId,
                                              std::optional<std::string> chequeJpeg) {
  auto self = shared_from_this();  // the screen's task may be the only other holder
  // Written, an amount past what a sum holds would leave the customer's balance unreadable.
  if (!model::isMoneyAmount(amount)) {
    if (chequeJpeg) deleteChequePhoto(paymentId);
    showToast(kToastAmountTooLarge);
    co_return;
  }
  std::string paymentDate = model::businessDayString(tenant->timezone, now());
  // A payment lowers the balance (a negative one raises it): the balance it leads to must still be
  // one the screens can read, as for an order.
  model::Payment newest;
  newest.id = paymentId;
  newest.date = paymentDate;
  newest.amount = amount;
  newest.pending = true;
  newest.orderId = orderId;
  if (balanceWouldPassBound(customerId,
                            [&newest](std::vector<model::Order>&,
                                      std::vector<model::Payment>& payments) {
                              payments.insert(payments.begin(), newest);
                            })) {
    if (chequeJpeg) deleteChequePhoto(paymentId);
    showToast(kToastAmountTooLarge);
    co_return;
  }
  store::NewPayment payment{
      .id = paymentId,
      .customerId = customerId,
      .paymentDate = std::move(paymentDate),
      .amount = amount,
      .method = std::move(method),
      .note = std::move(note),
      .createdBy = currentAgentId.get().value_or(""),
      .orderId = orderId,
  };
  const bool recorded = co_await commitWrite(store->insertPayment(std::move(payment)));
  if (!recorded) {
    if (chequeJpeg) deleteChequePhoto(paymentId);
    showToast("تعذّر تسجيل الدفعة");
    co_return;
  }
  co_await refreshQueueCountAfterWrite(*this, /*renotifyOnFailure=*/false);

  const auto& settings = model::TenantSettings::current();
  showToast("تم تسجيل دفعة " +
            model::formatNumber(amount, static_cast<int>(settings.currencyDecimals)) + " " +
            settings.currency);
  if (orderId) co_await checkForgiveness(*orderId, customerId, amount);
  // The bytes only say that a photo exists; the upload reads the file saveChequePhoto wrote.
  if (chequeJpeg) co_await uploadChequePhoto(paymentId);
}

asio::awaitable<void> AppState::checkForgiveness(std::string orderId, std::string customerId,
                                                 double amount) {
  std::optional<model::Order> order;
  const auto& byCustomer = sessionOrders.get();
  if (const auto found = byCustomer.find(customerId); found != byCustomer.end()) {
    for (const auto& candidate : found->second) {
      if (candidate.id == orderId) {
        order = candidate;
        break;
      }
    }
  }
  // Neither mirrored nor loadable: no prompt, no message.
  if (!order) order = co_await loadOrderOrNothing(*store, orderId);
  if (!order) co_return;
  const auto residual = forgivenessResidual(*order, amount);
  if (!residual) co_return;
  pendingForgiveness.set(ForgivenessPrompt{
      .id = model::randomUuid(),
      .order = std::move(*order),
      .shopId = std::move(customerId),
      .residual = *residual,
  });
}

void AppState::resolveForgiveness(const ForgivenessPrompt& prompt) {
  if (!isStoreReady.get()) return;
  // The order's lines as they stand; writeOffResidual refuses an order they cannot be read of.
  auto lines = forgivenessLines(prompt.order).value_or(std::vector<store::OrderItemWrite>{});
  // The remainder is written off as extra discount; the write reports its own outcome.
  auto forgive = [](std::shared_ptr<AppState> self, ForgivenessPrompt prompt,
                    std::vector<store::OrderItemWrite> lines) -> asio::awaitable<void> {
    try {
      co_await self->writeOffResidual(std::move(prompt.order), std::move(lines), prompt.residual);
    } catch (...) {
      // writeOffResidual has logged the failure and shown its toast.
    }
  };
  asio::co_spawn(mainExecutor(), forgive(shared_from_this(), prompt, std::move(lines)),
                 asio::detached);
}

void AppState::resolvePaymentAdjust(const PaymentAdjustPrompt& prompt) {
  if (!isStoreReady.get()) return;
  const auto& settings = model::TenantSettings::current();
  // Read as every other caller reads it: "up", "down", and nearest for any other text.
  const double amount =
      model::roundToIncrement(model::roundingModeSetting(settings.roundingMode), prompt.newTotal,
                              settings.roundingIncrement);
  const auto& payment = prompt.payment;
  asio::co_spawn(mainExecutor(),
                 editPayment(payment.id, amount, payment.method, payment.note, payment.date,
                             payment.orderId),
                 asio::detached);
}

asio::awaitable<void> AppState::editPayment(std::string paymentId, double amount,
                                            std::string method, std::string note, std::string date,
                                            std::optional<std::string> orderId) {
  auto self = shared_from_this();
  if (!model::isMoneyAmount(amount)) {
    showToast(kToastAmountTooLarge);
    co_return;
  }
  // The edited amount and date stand in the customer's ledger in place of the recorded ones.
  for (const auto& [customerId, payments] : sessionPayments.get()) {
    const auto stored = std::find_if(payments.begin(), payments.end(),
                                     [&](const model::Payment& p) { return p.id == paymentId; });
    if (stored == payments.end()) continue;
    model::Payment edited = *stored;
    edited.amount = amount;
    edited.unreadable = false;
    edited.date = date;
    edited.orderId = orderId;
    const bool passes = balanceWouldPassBound(
        customerId, [&edited](std::vector<model::Order>&, std::vector<model::Payment>& list) {
          for (model::Payment& p : list) {
            if (p.id == edited.id) p = edited;
          }
        });
    if (passes) {
      showToast(kToastAmountTooLarge);
      co_return;
    }
    break;
  }
  store::PaymentEdit edit{
      .id = std::move(paymentId),
      .amount = amount,
      .method = std::move(method),
      .note = std::move(note),
      .paymentDate = std::move(date),
      .orderId = std::move(orderId),
  };
  const bool written = co_await commitWrite(store->updatePayment(std::move(edit)));
  if (!written) {
    showToast("تعذّر تعديل الدفعة");
    co_return;
  }
  co_await refreshQueueCountAfterWrite(*this, /*renotifyOnFailure=*/false);
  showToast("تم تعديل الدفعة");
}

void AppState::deletePayment(const std::string& paymentId) {
  if (!isStoreReady.get()) return;
  auto remove = [](std::shared_ptr<AppState> self, std::string id) -> asio::awaitable<void> {
    const bool deleted = co_await commitWrite(self->store->deletePayment(id));
    if (!deleted) {
      // The photo stays with the payment that is still there, and is uploaded with it.
      self->showToast("تعذّر حذف الدفعة");
      co_return;
    }
    // Only now that the payment is gone does its photo have nothing left to wait for.
    self->deleteChequePhoto(id);
    co_await refreshQueueCountAfterWrite(*self, /*renotifyOnFailure=*/false);
    self->showToast("تم حذف الدفعة");
  };
  asio::co_spawn(mainExecutor(), remove(shared_from_this(), paymentId), asio::detached);
}

}  // namespace dz::state
