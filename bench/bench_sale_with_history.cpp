// What a sale costs the GUI thread while the app state's watches run, with no order history and
// with 50,000 stored orders (two lines each, over 200 shops): the app state started as the app
// starts it (initial load, every watch), over a catalogue of 2,000 products with a van lot each.
// One round places a confirmed 30-line van order from the cart and drives the main executor
// until the orders mirror shows it; the figure is the CPU time the main executor's turns took over
// that round (the GUI thread in the app), with the store's and the blocking pool's threads left
// out. After the runs the program prints, per size, the median and 90th percentile
// against the goal of one frame (16 ms).
#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ratio_reporter.h"
#include "state/app_state.h"
#include "state/idle_memory_release.h"
#include "state/testing/app_harness.h"

namespace {

using dz::state::AppState;
using dz::state::testing::AppHarness;

constexpr int kProducts = 2'000;
constexpr int kShops = 200;
constexpr int kLines = 30;
constexpr double kGoalMs = 16;
constexpr const char* kVan = "van-1";
constexpr const char* kShop = "c-1";

// The CPU time the calling thread has used so far.
double threadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The GUI CPU of every round, by number of stored orders.
std::map<int, std::vector<double>>& samples() {
  static std::map<int, std::vector<double>> perSize;
  return perSize;
}

// The real time from the placement until the mirror showed the order, by number of stored
// orders: mostly the orders watch reading the history again on a reader.
std::map<int, std::vector<double>>& wallSamples() {
  static std::map<int, std::vector<double>> perSize;
  return perSize;
}

// Drives the main executor until `done()` holds, giving the other threads real time between
// turns; false after `limit`. Adds to `busyMs` the CPU time the turns of the main executor took
// that ran something (in the app the GUI thread sleeps between events; the waits here, and the
// polls that found nothing to run, are the benchmark's, not the app's).
template <typename Done>
bool driveUntil(AppHarness& harness, Done done, double* busyMs = nullptr,
                std::chrono::milliseconds limit = std::chrono::seconds(120)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const double before = threadCpuMs();
    const std::size_t ran = harness.main().poll();
    if (busyMs && ran > 0) *busyMs += threadCpuMs() - before;
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A started app state over a database with the catalogue, the van's lots, the shops and
// `orders` stored orders, its mirrors loaded.
class History {
 public:
  explicit History(int orders) : harness(options()) {
    const auto fill = [this](const std::string& sql, int count) {
      if (count == 0) return;
      harness.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                   std::to_string(count) + ") " + sql);
    };
    harness.exec(std::string("INSERT INTO commerce_locations (id, name, type, is_active) VALUES ('") +
                 kVan + "', 'Van', 'store', 1)");
    fill("INSERT INTO commerce_products (id, name) SELECT 'p-' || i, 'منتج ' || i FROM n",
         kProducts);
    fill("INSERT INTO commerce_product_prices (id, product_id, price) "
         "SELECT 'pp-' || i, 'p-' || i, 5 FROM n",
         kProducts);
    fill(std::string("INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
                     "qty_received, qty_remaining, received_at) SELECT 'lot-' || i, 'p-' || i, '") +
             kVan + "', 1, 100000000, 100000000, '2024-01-01' FROM n",
         kProducts);
    fill("INSERT INTO commerce_customers (id, name) SELECT 'c-' || i, 'بقالة ' || i FROM n",
         kShops);
    fill("INSERT INTO commerce_orders (id, customer_id, order_date, status, paid, discount, "
         "number, created_by, created_at, fulfillment_mode) SELECT 'o-' || i, 'c-' || (1 + i % 200), "
         "'2025-' || printf('%02d', 1 + i % 5) || '-' || printf('%02d', 1 + i % 28), "
         "CASE i % 3 WHEN 0 THEN 'delivered' WHEN 1 THEN 'confirmed' ELSE 'pending' END, 0, 0, "
         "i, 'rep-1', '2025-01-01T08:00:00Z', 'van' FROM n",
         orders);
    fill("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price) "
         "SELECT 'oi-' || i, 'o-' || ((i + 1) / 2), 'p-' || (i % 2000 + 1), 1 + i % 5, 12.5 FROM n",
         2 * orders);
    harness.exec("DELETE FROM ks_crud");
    AppState& state = harness.state();
    ready = driveUntil(harness, [&state, orders] {
      std::size_t stored = 0;
      for (const auto& [shop, list] : state.sessionOrders.get()) stored += list.size();
      return state.isStoreReady.get() && state.syncedProducts->size() == kProducts &&
             state.inventoryLots->size() == kProducts && !state.syncedLocations->empty() &&
             stored == static_cast<std::size_t>(orders);
    });
    state.activeTab.set(kShop);
  }

  static AppHarness::Options options() {
    AppHarness::Options options;
    options.autoStart = true;
    return options;
  }

  AppHarness harness;
  bool ready = false;
};

bool mirrorShows(const AppState& state, const std::string& orderId) {
  const auto& byShop = state.sessionOrders.get();
  const auto orders = byShop.find(kShop);
  if (orders == byShop.end()) return false;
  return std::any_of(orders->second.begin(), orders->second.end(),
                     [&](const dz::model::Order& order) { return order.id == orderId; });
}

void BM_SaleWithHistory(benchmark::State& bench) {
  const int orders = static_cast<int>(bench.range(0));
  History history(orders);
  if (!history.ready) {
    bench.SkipWithError("the app state did not load its mirrors");
    return;
  }
  AppHarness& harness = history.harness;
  AppState& state = harness.state();
  auto& cpu = samples()[orders];
  int round = 0;
  for (auto _ : bench) {
    // The rep's cart, and the toasts of the last round gone: not part of the sale.
    harness.advance(std::chrono::seconds(3));
    AppState::Map<std::string, std::int64_t> cart;
    for (int line = 0; line < kLines; ++line) {
      cart["p-" + std::to_string(1 + (round * kLines + line) % kProducts)] = 1;
    }
    AppState::mutate(state.carts, [&](auto& carts) { carts[kShop] = cart; });
    state.lastPlacedOrderId.set(std::nullopt);
    ++round;

    const auto placed = std::chrono::steady_clock::now();
    const double before = threadCpuMs();
    if (!state.placeOrderFromCart(dz::model::OrderStatus::confirmed)) {
      bench.SkipWithError("the placement was refused");
      break;
    }
    double spent = threadCpuMs() - before;
    // The placement names its order once the write has been handed over.
    const auto shown = [&state] {
      const auto& placed = state.lastPlacedOrderId.get();
      return placed && mirrorShows(state, *placed);
    };
    if (!driveUntil(harness, shown, &spent)) {
      bench.SkipWithError("the orders mirror never showed the sale");
      break;
    }
    cpu.push_back(spent);
    wallSamples()[orders].push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - placed).count());
    bench.SetIterationTime(spent / 1e3);
  }
  bench.SetItemsProcessed(bench.iterations());
}

BENCHMARK(BM_SaleWithHistory)
    ->Arg(0)
    ->Arg(50'000)
    ->Iterations(40)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5);
  return values[index];
}

}  // namespace

int main(int argc, char** argv) {
  // The allocator as the app sets it up, so each sale pays what it pays in the app.
  dz::state::configureAllocatorForRelease();
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter&) {
    for (const auto& [orders, cpu] : samples()) {
      if (cpu.empty()) continue;
      std::printf("sale with %d stored orders: GUI CPU median %.1f ms, p90 %.1f ms (goal: <= %.0f ms)\n",
                  orders, percentile(cpu, 0.5), percentile(cpu, 0.9), kGoalMs);
    }
    for (const auto& [orders, wall] : wallSamples()) {
      if (wall.empty()) continue;
      std::printf("sale with %d stored orders: the mirror shows it after median %.0f ms, p90 %.0f ms "
                  "(real time)\n",
                  orders, percentile(wall, 0.5), percentile(wall, 0.9));
    }
  });
}
