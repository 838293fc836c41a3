#include "state/customer_ledger.h"

#include <algorithm>
#include <cstdint>
#include <numeric>

#include "model/money_amount.h"
#include "model/money_sum.h"
#include "model/registries.h"
#include "model/relative_day.h"
#include "model/time_zones.h"

namespace dz::state {
namespace {

bool countsInLedger(const model::Order& order) {
  return order.status == model::OrderStatus::delivered ||
         order.status == model::OrderStatus::confirmed;
}

std::int64_t units(const model::Order& order) {
  return std::accumulate(
      order.items.begin(), order.items.end(), std::int64_t{0},
      [](std::int64_t sum, const model::OrderItem& item) { return sum + item.qty; });
}

// One line before it becomes an entry: small, so that the sort moves keys, not entries. Its
// day is read once, so every comparison of the sort sees the same value (an unreadable text
// stands for `now`, which must not move during the sort).
struct DatedLine {
  model::Instant day;
  double amount;
  const model::Order* order;      // set for an order's line
  const model::Payment* payment;  // set for a payment's line
};

// An order's amount on its day, for the ageing.
struct OpenAmount {
  model::Instant day;
  double remaining;
};

model::Ageing ageUnpaidOrders(std::vector<OpenAmount> open, const model::MoneySum& paid,
                              model::Instant startOfToday) {
  std::stable_sort(open.begin(), open.end(),
                   [](const OpenAmount& a, const OpenAmount& b) { return a.day < b.day; });
  // The pool stays a sum of millionths: the payments of a long history add up to more than a
  // double holds to the millionth, and what is left of it must still be exact when it reaches
  // the last orders. Every step is exact, so an order the payments cover leaves exactly 0 and a
  // bucket holds the decimal sum of what is left.
  model::MoneySum pool = paid;
  model::MoneySum b0, b30, b60, b90;
  for (OpenAmount& amount : open) {
    const double take = std::min(amount.remaining, pool.value());
    amount.remaining = model::moneyDifference(amount.remaining, take);
    pool.subtract(take);
    if (!(amount.remaining > 0)) continue;
    const std::int64_t age = model::daysAgo(amount.day, startOfToday);
    (age <= 30 ? b0 : age <= 60 ? b30 : age <= 90 ? b60 : b90).add(amount.remaining);
  }
  return model::Ageing{b0.value(), b30.value(), b60.value(), b90.value()};
}

}  // namespace

std::optional<double> ledgerAmount(const model::Order& order) {
  if (order.unreadable) return std::nullopt;
  const auto& catalogue = model::catalogProductIndex();
  for (const model::OrderItem& item : order.items) {
    if (item.unreadable) return std::nullopt;
    double price = 0;
    if (item.unitPrice) {
      price = *item.unitPrice;
    } else if (const auto found = catalogue.find(item.productId); found != catalogue.end()) {
      if (!found->second.price) return std::nullopt;
      price = *found->second.price;
    }
    if (!model::moneyLine(price, item.qty)) return std::nullopt;
  }
  if (!order.discount || !model::isMoneyAmount(*order.discount)) return std::nullopt;
  const std::optional<double> total = order.total();
  if (!total || !model::isMoneyAmount(*total)) return std::nullopt;
  return total;
}

std::optional<double> ledgerAmount(const model::Payment& payment) {
  if (payment.unreadable || !payment.amount || !model::isMoneyAmount(*payment.amount)) {
    return std::nullopt;
  }
  return payment.amount;
}

std::vector<model::OrderItem> writtenItems(const std::vector<store::OrderItemWrite>& lines) {
  std::vector<model::OrderItem> items;
  items.reserve(lines.size());
  for (const store::OrderItemWrite& line : lines) {
    items.push_back(model::OrderItem{line.productId, line.qty, line.unitPrice, line.note});
  }
  return items;
}

std::optional<model::Ledger> buildCustomerLedger(const std::vector<model::Order>& orders,
                                                 const std::vector<model::Payment>& payments,
                                                 model::Instant now) {
  // Asking for the device's zone reads the system's setting: once per ledger, not per date.
  const date::time_zone* zone = model::deviceTimeZone();
  const auto dayOf = [zone, now](const std::string& date) {
    return model::tryParseDayString(date, zone).value_or(now);
  };

  // Order lines in the given order, then payment lines in theirs: the stable sort keeps that
  // order among the lines of one day and one kind.
  std::vector<DatedLine> lines;
  lines.reserve(orders.size() + payments.size());
  std::vector<OpenAmount> open;
  for (const model::Order& order : orders) {
    if (!countsInLedger(order)) continue;
    const std::optional<double> amount = ledgerAmount(order);
    if (!amount) return std::nullopt;
    lines.push_back({dayOf(order.date), *amount, &order, nullptr});
  }
  open.reserve(lines.size());
  for (const DatedLine& line : lines) open.push_back({line.day, line.amount});
  model::MoneySum paid;
  for (const model::Payment& payment : payments) {
    const std::optional<double> amount = ledgerAmount(payment);
    if (!amount) return std::nullopt;
    lines.push_back({dayOf(payment.date), *amount, nullptr, &payment});
    paid.add(*amount);
  }
  std::stable_sort(lines.begin(), lines.end(), [](const DatedLine& a, const DatedLine& b) {
    if (a.day != b.day) return a.day > b.day;
    return a.payment && !b.payment;
  });

  // Summed in whole millionths: after a thousand orders a balance of 2.30 is 2.30, not what
  // binary fractions of the millions summed leave of it.
  std::vector<double> balAfter(lines.size());
  model::MoneySum running;
  for (std::size_t i = lines.size(); i-- > 0;) {
    if (lines[i].payment) {
      running.subtract(lines[i].amount);
    } else {
      running.add(lines[i].amount);
    }
    balAfter[i] = running.value();
    // Amounts each within the bound can sum past it (two payments of 3·10^12): that balance is
    // no amount of money either, and every screen says it cannot be read.
    if (!model::isMoneyAmount(balAfter[i])) return std::nullopt;
  }

  model::Ledger ledger;
  ledger.entries.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const DatedLine& line = lines[i];
    if (const model::Order* order = line.order) {
      ledger.entries.emplace_back(model::kLedgerOrderType, order->date, line.amount,
                                  order->number, units(*order), std::string(), order->pending,
                                  balAfter[i]);
    } else {
      const model::Payment& payment = *line.payment;
      ledger.entries.emplace_back(model::kLedgerPaymentType, payment.date, line.amount,
                                  payment.number, 0, payment.method, payment.pending,
                                  balAfter[i]);
    }
  }
  ledger.balance = running.value();
  ledger.ageing = ageUnpaidOrders(std::move(open), paid, model::startOfDay(now, zone));
  return ledger;
}

}  // namespace dz::state
