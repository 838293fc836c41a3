#include "state/customer_ledger.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <utility>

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

  double pool = 0;
  for (const model::Payment& payment : payments) pool += payment.amount;

  model::Ageing ageing;
  for (Open& amount : open) {
    const double take = std::min(amount.remaining, pool);
    amount.remaining -= take;
    pool -= take;
    if (!(amount.remaining > 0)) continue;
    const std::int64_t age = model::daysAgo(amount.date, now);
    if (age <= 30) {
      ageing.b0 += amount.remaining;
    } else if (age <= 60) {
      ageing.b30 += amount.remaining;
    } else if (age <= 90) {
      ageing.b60 += amount.remaining;
    } else {
      ageing.b90 += amount.remaining;
    }
  }
  return ageing;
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

  double running = 0;
  for (auto line = lines.rbegin(); line != lines.rend(); ++line) {
    if (line->isPayment) {
      running -= line->entry.amount();
    } else {
      running += line->entry.amount();
    }
    line->entry.setBalAfter(running);
  }

  model::Ledger ledger;
  ledger.entries.reserve(lines.size());
  for (DatedLine& line : lines) ledger.entries.push_back(std::move(line.entry));
  ledger.balance = running;
  ledger.ageing = ageUnpaidOrders(orders, payments, now);
  return ledger;
}

}  // namespace dz::state
