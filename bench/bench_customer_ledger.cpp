// Cost of one customer's ledger, per entry, for a short history (100 orders and 100 payments)
// and a long one (10,000 and 10,000): the orders of one to four lines (some at the catalogue
// price, a fifth with a discount, a few drafts and cancelled ones) and the payments spread
// over the last eighteen months, read back from the store and grouped as the app state's
// mirrors hold them. The baseline is reading the same rows from the store (the orders joined
// with their items, and the payments). After the runs the program prints each figure per
// entry, the long build per entry against the short one's (goal: 1.5 or less) and each build
// against the read of its rows (goal: 3 or less).
//
// Beside them, the GUI thread's cost of one payment recorded for the long history's customer
// while the customer hub, its overview, the header's customer strip and the cart's banner show
// him: the record, the payment watch's rows grouped into the mirror and every screen's refresh,
// as CPU time of the benchmark's thread (the main executor; the store's own threads are not
// counted). Every screen takes the customer's balance from the app state's one build of the
// ledger, so the program prints that cost against one ledger build (goal: 1.5 or less).
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/db/transaction.h"
#include "model/day_text.h"
#include "model/domain_types.h"
#include "model/registries.h"
#include "ratio_reporter.h"
#include "state/app_state.h"
#include "state/customer_ledger.h"
#include "state/order_grouping.h"
#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/customer_hub_model.h"
#include "ui/customers/customer_overview_model.h"
#include "ui/order/cart_pane_model.h"
#include "ui/shell/shell_header_model.h"

namespace {

using dz::state::testing::AppHarness;

constexpr const char* kShop = "c-1";
constexpr int kShort = 200;
constexpr int kLong = 20'000;
constexpr int kProducts = 60;
constexpr int kHistoryDays = 540;

// One customer's history of `entries` entries, half orders and half payments, in a store of
// its own.
struct History {
  explicit History(int entries) : entries(entries) {
    std::vector<dz::model::Product> products;
    for (int p = 0; p < kProducts; ++p) {
      dz::model::Product product;
      product.productId = "prd-" + std::to_string(p);
      product.name = "منتج " + std::to_string(p);
      product.price = 2.5 + p * 0.75;
      products.push_back(product);
    }
    dz::model::setCatalogProducts(products);
    const int each = entries / 2;
    const auto now = app.state().now();
    const auto day = [&](int i) {
      // Oldest first, across the history's days.
      const int daysAgo =
          kHistoryDays - static_cast<int>(static_cast<long long>(i) * kHistoryDays / each);
      return dz::model::dayString(now - std::chrono::hours(24 * daysAgo));
    };
    app.run(app.store().db()->writeTransaction([&](dz::engine::Transaction& tx) {
      tx.execute("INSERT INTO commerce_customers (id, name) VALUES (?, ?)",
                 {std::string(kShop), std::string("سوبر ماركت النجمة")});
      static const char* const kStatuses[] = {"delivered", "confirmed", "delivered", "delivered",
                                              "confirmed", "delivered", "delivered", "confirmed",
                                              "delivered", "delivered", "delivered", "pending",
                                              "delivered", "confirmed", "delivered", "cancelled"};
      for (int i = 0; i < each; ++i) {
        const std::string id = "ord-" + std::to_string(i);
        const double discount = i % 5 == 0 ? 0.5 * (i % 7) : 0;
        tx.execute(
            "INSERT INTO commerce_orders (id, customer_id, order_date, status, number, discount) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {id, std::string(kShop), day(i), std::string(kStatuses[i % 16]),
             static_cast<std::int64_t>(i + 1), discount});
        const int lines = 1 + i % 4;
        for (int line = 0; line < lines; ++line) {
          const int product = (i * 7 + line * 13) % kProducts;
          const std::int64_t qty = 1 + (i + line) % 6;
          if ((i + line) % 3 == 0) {
            tx.execute(
                "INSERT INTO commerce_order_items (id, order_id, product_id, quantity) "
                "VALUES (?, ?, ?, ?)",
                {id + "-" + std::to_string(line), id, "prd-" + std::to_string(product), qty});
          } else {
            tx.execute(
                "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, "
                "unit_price) VALUES (?, ?, ?, ?, ?)",
                {id + "-" + std::to_string(line), id, "prd-" + std::to_string(product), qty,
                 2.25 + ((i + line) % 40) * 0.35});
          }
        }
      }
      static const char* const kMethods[] = {"نقدًا", "تحويل", "شيك"};
      for (int i = 0; i < each; ++i) {
        tx.execute(
            "INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method, "
            "number) VALUES (?, ?, ?, ?, ?, ?)",
            {"pay-" + std::to_string(i), std::string(kShop), day(i),
             20 + (i % 50) * 1.5, std::string(kMethods[i % 3]),
             static_cast<std::int64_t>(i + 1)});
      }
      tx.execute("DELETE FROM ks_crud");
    }));
    auto orderRows = app.run(app.store().loadOrders());
    auto paymentRows = app.run(app.store().loadPayments());
    orders = dz::state::groupOrderRows(orderRows, "ORD-{N}")[kShop];
    payments = dz::state::groupPaymentRows(paymentRows, "PAY-{N}")[kShop];
  }
  ~History() { dz::model::setCatalogProducts({}); }

  int entries;
  AppHarness app;
  std::vector<dz::model::Order> orders;
  std::vector<dz::model::Payment> payments;
};

// Reports the figure per entry beside the figure per iteration.
void perEntry(benchmark::State& bench, int entries) {
  bench.counters["per_entry"] = benchmark::Counter(
      entries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_LedgerBuild(benchmark::State& bench) {
  const int entries = static_cast<int>(bench.range(0));
  History history(entries);
  const auto now = history.app.state().now();
  for (auto _ : bench) {
    auto ledger = dz::state::buildCustomerLedger(history.orders, history.payments, now);
    benchmark::DoNotOptimize(ledger->balance);
  }
  perEntry(bench, entries);
}

void BM_StoreRead(benchmark::State& bench) {
  const int entries = static_cast<int>(bench.range(0));
  History history(entries);
  auto& store = history.app.store();
  for (auto _ : bench) {
    auto orders = history.app.run(store.loadOrders());
    auto payments = history.app.run(store.loadPayments());
    benchmark::DoNotOptimize(orders.size() + payments.size());
  }
  perEntry(bench, entries);
}

// One payment recorded while the hub, the overview, the strip and the banner show the customer.
void BM_PaymentRecordedWhileShown(benchmark::State& bench) {
  History history(kLong);
  AppHarness& app = history.app;
  dz::state::AppState& state = app.state();
  state.restartCustomerWatch();
  state.startWatchTask(state.orderSyncTask, &dz::state::AppState::runOrderSync);
  state.startWatchTask(state.paymentSyncTask, &dz::state::AppState::runPaymentSync);
  const auto paymentsOf = [&] {
    const auto found = state.sessionPayments->find(kShop);
    return found == state.sessionPayments->end() ? std::size_t{0} : found->second.size();
  };
  app.waitUntil([&] {
    return dz::model::catalogShopIndex().contains(kShop) &&
           state.sessionOrders->contains(kShop) && paymentsOf() == history.payments.size();
  });
  state.isStoreReady.set(true);
  state.selectCustomer(kShop);
  dz::ui::AppContext context(app.statePtr(), nullptr);
  dz::ui::CustomerHubModel hub;
  hub.setContext(&context);
  dz::ui::CustomerOverviewModel overview;
  overview.setShopId(QString::fromLatin1(kShop));
  overview.setContext(&context);
  dz::ui::ShellHeaderModel header;
  header.setContext(&context);
  dz::ui::CartPaneModel pane;
  pane.setContext(&context);
  QCoreApplication::processEvents();

  int recorded = 0;
  for (auto _ : bench) {
    const std::size_t before = paymentsOf();
    app.run(state.recordPayment("bench-pay-" + std::to_string(recorded++), kShop, 25, "نقدًا",
                                "", std::nullopt, std::nullopt));
    app.waitUntil([&] { return paymentsOf() > before; });
    QCoreApplication::processEvents();
    benchmark::DoNotOptimize(hub.balance());
  }
  if (!header.hasDebt() || hub.balanceRefused()) bench.SkipWithError("the balance did not show");
}

// Real time: the store reads on its own thread while the caller waits.
BENCHMARK(BM_LedgerBuild)
    ->Arg(kShort)
    ->Arg(kLong)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StoreRead)->Arg(kShort)->Arg(kLong)->UseRealTime()->Unit(benchmark::kMicrosecond);
// CPU time of the GUI thread; the store's threads and the waits for them are not counted.
BENCHMARK(BM_PaymentRecordedWhileShown)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

// The name a run of `benchmark` with `entries` reports under.
std::string name(const char* benchmark, int entries) {
  return std::string(benchmark) + "/" + std::to_string(entries) + "/real_time";
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    const auto& mean = reporter.meanSeconds;
    const auto perEntryUs = [&](const char* benchmark, int entries) {
      const auto found = mean.find(name(benchmark, entries));
      return found == mean.end() ? -1.0 : found->second * 1e6 / entries;
    };
    for (const int entries : {kShort, kLong}) {
      const double build = perEntryUs("BM_LedgerBuild", entries);
      const double read = perEntryUs("BM_StoreRead", entries);
      if (build < 0 || read < 0) continue;
      std::printf("%d entries: build %.3f us per entry, store read %.3f us per entry\n", entries,
                  build, read);
      std::printf("ledger build / store read, %d entries: %.2f (goal 3 or less)\n", entries,
                  build / read);
    }
    const double shortBuild = perEntryUs("BM_LedgerBuild", kShort);
    const double longBuild = perEntryUs("BM_LedgerBuild", kLong);
    if (shortBuild > 0 && longBuild > 0) {
      std::printf("ledger build per entry, %d / %d entries: %.2f (goal 1.5 or less)\n", kLong,
                  kShort, longBuild / shortBuild);
    }
    // By the start of the name: a run reports under its name and its options.
    const auto cpu = [&](const std::string& benchmark) {
      const auto found = reporter.meanCpuSeconds.lower_bound(benchmark);
      const bool ran = found != reporter.meanCpuSeconds.end() &&
                       found->first.compare(0, benchmark.size(), benchmark) == 0;
      return ran ? found->second * 1e6 : -1.0;
    };
    const double payment = cpu("BM_PaymentRecordedWhileShown");
    const double build = cpu(name("BM_LedgerBuild", kLong));
    if (payment > 0 && build > 0) {
      std::printf("one payment recorded while the hub, overview, strip and banner show a customer "
                  "of %d entries: %.0f us of the GUI thread; one ledger build: %.0f us; "
                  "ratio %.2f (goal 1.5 or less)\n",
                  kLong, payment, build, payment / build);
    }
  });
}
