#include "state/customer_ledger.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

#include "model/money_sum.h"
#include "model/relative_day.h"

namespace dz::state {
namespace {

bool countsInLedger(const model::Order& order) {
  return order.status == model::OrderStatus::delivered ||
         order.status == model::OrderStatus::confirmed;
}

// The day a date text names, read once per line so that every comparison of a sort sees the
// same value (an unreadable text stands for `now`, which must not move during the sort).
model::Instant dayOf(const std::string& date, model::Instant now) {
  return model::tryParseDayString(date).value_or(now);
}

struct DatedLine {
  model::LedgerEntry entry;
  model::Instant day;
  bool isPayment;
};

model::Ageing ageUnpaidOrders(const std::vector<model::Order>& orders,
                              const std::vector<model::Payment>& payments, model::Instant now) {
  struct Open {
    std::string date;
    model::Instant day;
    double remaining;
  };
  std::vector<Open> open;
  for (const model::Order& order : orders) {
    if (countsInLedger(order)) open.push_back({order.date, dayOf(order.date, now), order.total()});
  }
  std::stable_sort(open.begin(), open.end(),
                   [](const Open& a, const Open& b) { return a.day < b.day; });

  // The pool stays a sum of millionths: the payments of a long history add up to more than a
  // double holds to the millionth, and what is left of it must still be exact when it reaches
  // the last orders. Every step is exact, so an order the payments cover leaves exactly 0 and a
  // bucket holds the decimal sum of what is left.
  model::MoneySum pool;
  for (const model::Payment& payment : payments) pool.add(payment.amount);

  model::MoneySum b0, b30, b60, b90;
  for (Open& amount : open) {
    const double take = std::min(amount.remaining, pool.value());
    amount.remaining = model::moneyDifference(amount.remaining, take);
    pool.subtract(take);
    if (!(amount.remaining > 0)) continue;
    const std::int64_t age = model::daysAgo(amount.date, now);
    (age <= 30 ? b0 : age <= 60 ? b30 : age <= 90 ? b60 : b90).add(amount.remaining);
  }
  return model::Ageing{b0.value(), b30.value(), b60.value(), b90.value()};
}

}  // namespace

model::Ledger buildCustomerLedger(const std::vector<model::Order>& orders,
                                  const std::vector<model::Payment>& payments, model::Instant now) {
  std::vector<DatedLine> lines;
  lines.reserve(orders.size() + payments.size());
  for (const model::Order& order : orders) {
    if (!countsInLedger(order)) continue;
    const std::int64_t units = std::accumulate(
        order.items.begin(), order.items.end(), std::int64_t{0},
        [](std::int64_t sum, const model::OrderItem& item) { return sum + item.qty; });
    lines.push_back({model::LedgerEntry(model::kLedgerOrderType, order.date, order.total(),
                                        order.number, units, {}, order.pending),
                     dayOf(order.date, now), false});
  }
  for (const model::Payment& payment : payments) {
    lines.push_back({model::LedgerEntry(model::kLedgerPaymentType, payment.date, payment.amount,
                                        payment.number, 0, payment.method, payment.pending),
                     dayOf(payment.date, now), true});
  }
  std::stable_sort(lines.begin(), lines.end(), [](const DatedLine& a, const DatedLine& b) {
    if (a.day != b.day) return a.day > b.day;
    return a.isPayment && !b.isPayment;
  });

  // Summed in whole millionths: after a thousand orders a balance of 2.30 is 2.30, not what
  // binary fractions of the millions summed leave of it.
  model::MoneySum running;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->isPayment) {
      running.subtract(line->entry.amount());
    } else {
      running.add(line->entry.amount());
    }
    line->entry.setBalAfter(running.value());
  }

  model::Ledger ledger;
  ledger.entries.reserve(lines.size());
  for (DatedLine& line : lines) ledger.entries.push_back(std::move(line.entry));
  ledger.balance = running.value();
  ledger.ageing = ageUnpaidOrders(orders, payments, now);
  return ledger;
}

}  // namespace dz::state
