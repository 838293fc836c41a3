#pragma once
// Long customer histories for the tests of balances, chips and ageing: a table of tenants
// (rounding mode and step, currency and its decimals) each with a thousand orders and a
// thousand payments or more, made of decimal amounts held as whole millionths, so a test
// compares what the app shows with integer arithmetic on the decimals themselves. A history
// is written into the harness's database as synced rows in one transaction (nothing queued for
// upload) and read back through the app state's own watches. Test-only; test thread only.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/db/transaction.h"
#include "model/cash_rounding.h"
#include "model/day_text.h"
#include "model/ledger.h"
#include "model/registries.h"
#include "model/relative_day.h"
#include "model/testing/exact_decimal.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state::testing {

// One tenant's case: its settings, how its customer buys and pays, and what it owes at the end.
struct HistoryCase {
  const char* name;
  const char* mode;      // the tenant's roundingMode text
  const char* step;      // the tenant's roundingIncrement, as typed
  int decimals;          // the currency's decimals
  const char* currency;
  // Random histories: `orders` orders of one to three lines of one to three units, no line
  // above `typical`, and `payments` payments, every amount a multiple of `grain`.
  int orders = 0;
  int payments = 0;
  const char* grain = "0";
  const char* typical = "0";
  // Repeated histories (when `orders` is 0): `times` orders of `each`, paid in payments of
  // `paidIn` and one last payment that leaves `owes`; `grain` divides every amount.
  int times = 0;
  const char* each = "0";
  const char* paidIn = "0";
  const char* owes = "0";
};

struct HistoryOrder {
  std::string id;
  int daysAgo = 0;
  const char* status = "delivered";
  std::vector<std::pair<std::int64_t, std::int64_t>> lines;  // quantity, unit price (micros)
  std::int64_t discount = 0;                                 // micros

  // What the order charges: its lines less its discount held within 0 … its lines.
  std::int64_t totalMicros() const {
    std::int64_t lines = 0;
    for (const auto& [qty, price] : this->lines) lines += qty * price;
    return lines - std::clamp<std::int64_t>(discount, 0, lines);
  }
  bool counts() const {
    return std::string(status) == "delivered" || std::string(status) == "confirmed";
  }
};

struct HistoryPayment {
  std::string id;
  int daysAgo = 0;
  std::int64_t amount = 0;  // micros
};

struct History {
  std::vector<HistoryOrder> orders;
  std::vector<HistoryPayment> payments;

  // What the customer owes: the counted orders less every payment, in millionths.
  std::int64_t balanceMicros() const {
    std::int64_t balance = 0;
    for (const auto& order : orders) balance += order.counts() ? order.totalMicros() : 0;
    for (const auto& payment : payments) balance -= payment.amount;
    return balance;
  }
};

// The history of a case's customer who still owes; `settle` adds the payment that clears it.
inline History makeHistory(const HistoryCase& c, const std::string& prefix, std::uint32_t seed) {
  using model::test::microsOf;
  History history;
  std::mt19937 random(seed);
  const auto uniform = [&](std::int64_t low, std::int64_t high) {
    return std::uniform_int_distribution<std::int64_t>(low, high)(random);
  };
  // Random histories: orders and payments come one after another over the last 200 days,
  // oldest first. Repeated ones: the orders over days 200 to 101, then the payments that pay
  // them down over days 100 to 0.
  const bool repeated = c.orders == 0;
  const auto spread = [](std::size_t i, int count, int from, int to) {
    return from - static_cast<int>((from - to) * static_cast<std::int64_t>(i) /
                                   std::max(count, 1));
  };
  const int orderCount = repeated ? c.times : c.orders;
  const auto order = [&](int i) {
    HistoryOrder o;
    o.id = prefix + "-o" + std::to_string(i);
    o.daysAgo = spread(static_cast<std::size_t>(i), orderCount, 200, repeated ? 101 : 0);
    return o;
  };
  std::int64_t owes = 0;
  if (c.orders == 0) {
    for (int i = 0; i < c.times; ++i) {
      HistoryOrder o = order(i);
      o.lines = {{1, microsOf(c.each)}};
      history.orders.push_back(std::move(o));
    }
    owes = microsOf(c.owes);
  } else {
    const std::int64_t grain = microsOf(c.grain);
    const std::int64_t typical = microsOf(c.typical) / grain;
    for (int i = 0; i < c.orders; ++i) {
      HistoryOrder o = order(i);
      const int lines = static_cast<int>(uniform(1, 3));
      for (int l = 0; l < lines; ++l) {
        o.lines.push_back({uniform(1, 3), uniform(1, typical / 3) * grain});
      }
      if (uniform(0, 4) == 0) o.discount = uniform(0, typical / 10) * grain;
      // A few drafts and cancelled orders, which owe nothing.
      if (i % 97 == 5) o.status = "pending";
      if (i % 89 == 7) o.status = "cancelled";
      if (i % 3 == 0) o.status = "confirmed";
      history.orders.push_back(std::move(o));
    }
    owes = uniform(1, 2 * typical) * grain;
  }
  // Payments: equal shares of what is to be paid, give or take, the last one what remains.
  const std::int64_t toPay = history.balanceMicros() - owes;
  const int count = c.orders == 0 ? 0 : c.payments;
  const int expectedPayments =
      c.orders == 0 ? static_cast<int>(toPay / microsOf(c.paidIn)) + 1 : count;
  std::int64_t paid = 0;
  const auto pay = [&](std::int64_t amount) {
    const std::size_t n = history.payments.size();
    history.payments.push_back({prefix + "-p" + std::to_string(n),
                                spread(n, expectedPayments, repeated ? 100 : 200, 0), amount});
    paid += amount;
  };
  if (count == 0) {
    const std::int64_t each = microsOf(c.paidIn);
    while (toPay - paid > each) pay(each);
  } else {
    // Pairs of payments a random amount either side of an equal share, so none is far from it.
    const std::int64_t grain = microsOf(c.grain);
    const std::int64_t share = toPay / count / grain;
    std::int64_t swing = 0;
    for (int i = 0; i + 1 < count; ++i) {
      if (i % 2 == 0) swing = uniform(0, share / 2);
      pay((i % 2 == 0 ? share + swing : share - swing) * grain);
    }
  }
  pay(toPay - paid);
  EXPECT_EQ(history.balanceMicros(), owes) << c.name;
  return history;
}

// The same customer after one more payment of everything owed.
inline History settled(History history, const std::string& prefix) {
  for (auto& order : history.orders) order.id = prefix + order.id;
  for (auto& payment : history.payments) payment.id = prefix + payment.id;
  history.payments.push_back({prefix + "-last", 0, history.balanceMicros()});
  return history;
}

// The tenant of a case, in the UTC zone.
inline model::TenantSettings historyTenant(const HistoryCase& c) {
  model::TenantSettings tenant;
  tenant.timezone = "UTC";
  tenant.currency = c.currency;
  tenant.currencyDecimals = c.decimals;
  tenant.roundingIncrement = model::test::decimal(c.step);
  tenant.roundingMode = c.mode;
  return tenant;
}

// The day `days` before the harness's now, as the app writes a date.
inline std::string historyDay(AppHarness& app, int days) {
  return model::dayString(app.state().now() - std::chrono::hours(24 * days));
}

// Writes `history` for customer `customerId` (named `name`) as synced rows in one transaction.
inline void writeHistory(AppHarness& app, const std::string& customerId, const std::string& name,
                         const History& history) {
  using model::test::fromMicros;
  app.run(app.store().db()->writeTransaction([&](engine::Transaction& tx) {
    tx.execute("INSERT INTO commerce_customers (id, name) VALUES (?, ?)", {customerId, name});
    std::int64_t number = 1;
    for (const HistoryOrder& order : history.orders) {
      tx.execute(
          "INSERT INTO commerce_orders (id, customer_id, order_date, status, number, discount) "
          "VALUES (?, ?, ?, ?, ?, ?)",
          {order.id, customerId, historyDay(app, order.daysAgo), std::string(order.status),
           number++, fromMicros(order.discount)});
      int line = 0;
      for (const auto& [qty, price] : order.lines) {
        tx.execute(
            "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price) "
            "VALUES (?, ?, ?, ?, ?)",
            {order.id + "-" + std::to_string(line++), order.id, std::string("p"), qty,
             fromMicros(price)});
      }
    }
    for (const HistoryPayment& payment : history.payments) {
      tx.execute(
          "INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method, number) "
          "VALUES (?, ?, ?, ?, ?, ?)",
          {payment.id, customerId, historyDay(app, payment.daysAgo), fromMicros(payment.amount),
           std::string("نقدًا"), number++});
    }
    tx.execute("DELETE FROM ks_crud");
  }));
}

// Starts the customer, order and payment watches and waits until the shop registry holds every
// customer of `histories` (by id) and the mirrors every order and payment.
inline bool loadHistories(AppHarness& app,
                          const std::vector<std::pair<std::string, const History*>>& histories) {
  AppState& state = app.state();
  state.restartCustomerWatch();
  state.startWatchTask(state.orderSyncTask, &AppState::runOrderSync);
  state.startWatchTask(state.paymentSyncTask, &AppState::runPaymentSync);
  return app.waitUntil(
      [&] {
        for (const auto& [id, history] : histories) {
          if (!model::catalogShopIndex().contains(id)) return false;
          const auto orders = state.sessionOrders->find(id);
          const auto payments = state.sessionPayments->find(id);
          if (orders == state.sessionOrders->end() || payments == state.sessionPayments->end() ||
              orders->second.size() != history->orders.size() ||
              payments->second.size() != history->payments.size()) {
            return false;
          }
        }
        return state.customerLoad.get() == AppState::SyncLoad::loaded;
      },
      std::chrono::seconds(60));
}

// The ageing of `history` on the harness's now, worked out in millionths: the payments settle
// the oldest orders first, and what is left of each counted order goes to its age's bucket.
inline std::vector<std::int64_t> expectedAgeing(AppHarness& app, const History& history) {
  std::vector<const HistoryOrder*> open;
  for (const auto& order : history.orders) {
    if (order.counts()) open.push_back(&order);
  }
  std::stable_sort(open.begin(), open.end(), [](const HistoryOrder* a, const HistoryOrder* b) {
    return a->daysAgo > b->daysAgo;
  });
  std::int64_t pool = 0;
  for (const auto& payment : history.payments) pool += payment.amount;
  std::vector<std::int64_t> buckets(4, 0);
  for (const HistoryOrder* order : open) {
    const std::int64_t take = std::min(order->totalMicros(), pool);
    pool -= take;
    const std::int64_t left = order->totalMicros() - take;
    if (left <= 0) continue;
    const std::int64_t age = model::daysAgo(historyDay(app, order->daysAgo), app.state().now());
    buckets[age <= 30 ? 0 : age <= 60 ? 1 : age <= 90 ? 2 : 3] += left;
  }
  return buckets;
}

// The quick amounts of a balance of `balance` millionths, as the rounding rule gives them
// exactly: the full balance and its half (0 below zero), then 1000 and 500.
inline std::vector<std::int64_t> expectedChips(const HistoryCase& c, std::int64_t balance) {
  using model::test::roundMicros;
  const model::RoundingMode mode = model::roundingModeSetting(c.mode);
  const std::int64_t step = model::test::microsOf(c.step);
  const std::int64_t owed = std::max<std::int64_t>(balance, 0);
  // Half the balance on a step is the balance on two steps, halved.
  return {roundMicros(mode, owed, step), roundMicros(mode, owed, 2 * step) / 2,
          roundMicros(mode, 1000 * model::test::kMicro, step),
          roundMicros(mode, 500 * model::test::kMicro, step)};
}

// The table: every mode, steps from 0.001 to 100, a strong currency of three decimals and a
// weak one of nine whole digits, histories on the step and finer than it, and the repeated
// histories of 2,345.60 and 4,999.90 that leave 2.30 owed.
inline const std::vector<HistoryCase>& historyCases() {
  static const std::vector<HistoryCase> cases{
      {.name = "300 x 2,345.60 paid in 5,000s, nearest 0.1", .mode = "nearest", .step = "0.1",
       .decimals = 2, .currency = "₪", .grain = "0.1", .times = 300, .each = "2345.6",
       .paidIn = "5000", .owes = "2.3"},
      {.name = "300 x 2,345.60 paid in 5,000s, down 0.1", .mode = "down", .step = "0.1",
       .decimals = 2, .currency = "₪", .grain = "0.1", .times = 300, .each = "2345.6",
       .paidIn = "5000", .owes = "2.3"},
      {.name = "200 x 4,999.90 paid in 5,000s, up 0.1", .mode = "up", .step = "0.1",
       .decimals = 2, .currency = "₪", .grain = "0.1", .times = 200, .each = "4999.9",
       .paidIn = "5000", .owes = "2.3"},
      {.name = "strong, on 0.1, nearest", .mode = "nearest", .step = "0.1", .decimals = 2,
       .currency = "₪", .orders = 1000, .payments = 1000, .grain = "0.1", .typical = "30000"},
      {.name = "strong, on 0.1, up", .mode = "up", .step = "0.1", .decimals = 2,
       .currency = "₪", .orders = 1000, .payments = 1000, .grain = "0.1", .typical = "3000"},
      {.name = "strong, on 0.1, down", .mode = "down", .step = "0.1", .decimals = 2,
       .currency = "₪", .orders = 1000, .payments = 1000, .grain = "0.1", .typical = "300"},
      {.name = "three decimals on 0.001, nearest", .mode = "nearest", .step = "0.001",
       .decimals = 3, .currency = "د.ك", .orders = 1000, .payments = 1000, .grain = "0.001",
       .typical = "30000"},
      {.name = "three decimals on 0.005, up", .mode = "up", .step = "0.005", .decimals = 3,
       .currency = "د.ك", .orders = 1000, .payments = 1000, .grain = "0.001",
       .typical = "5000"},
      {.name = "three decimals on 0.05, down", .mode = "down", .step = "0.05", .decimals = 3,
       .currency = "د.ك", .orders = 1000, .payments = 1000, .grain = "0.001",
       .typical = "20000"},
      {.name = "cents on 0.25, nearest", .mode = "nearest", .step = "0.25", .decimals = 2,
       .currency = "$", .orders = 1200, .payments = 1100, .grain = "0.01", .typical = "9000"},
      {.name = "cents on 0.5, up", .mode = "up", .step = "0.5", .decimals = 2, .currency = "$",
       .orders = 1000, .payments = 1000, .grain = "0.05", .typical = "40000"},
      {.name = "weak, nine digits on 1, down", .mode = "down", .step = "1", .decimals = 2,
       .currency = "ل.ل.", .orders = 1000, .payments = 1000, .grain = "0.01",
       .typical = "100000000"},
      {.name = "weak, nine digits on 5, nearest", .mode = "nearest", .step = "5", .decimals = 2,
       .currency = "ل.ل.", .orders = 1000, .payments = 1000, .grain = "0.25",
       .typical = "300000000"},
      {.name = "weak, nine digits on 10, up", .mode = "up", .step = "10", .decimals = 1,
       .currency = "ل.ل.", .orders = 1000, .payments = 1000, .grain = "0.1",
       .typical = "250000000"},
      {.name = "weak, nine digits on 100, nearest", .mode = "nearest", .step = "100",
       .decimals = 2, .currency = "ل.ل.", .orders = 1000, .payments = 1000, .grain = "0.01",
       .typical = "333333333"},
      {.name = "weak, nine digits on 100, down", .mode = "down", .step = "100", .decimals = 0,
       .currency = "ل.ل.", .orders = 1000, .payments = 1000, .grain = "50",
       .typical = "200000000"},
  };
  return cases;
}

}  // namespace dz::state::testing
