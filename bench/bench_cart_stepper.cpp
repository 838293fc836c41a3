// A stepper tap on a 30-line cart: the cart pane's view-model action, up to the pane's updated
// rows and totals, against the app state's setQty alone. Both run over the same real app state
// (a harness with a real database); the cart's queued saves run between iterations, untimed.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/ratio_reporter.h"
#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"
#include "ui/order/cart_pane_model.h"

namespace {

using dz::state::AppState;
using dz::state::testing::AppHarness;

constexpr int kLines = 30;

// A harness whose store is ready, with 30 products in the catalogue and all of them in the
// active customer's cart.
struct CartBench {
  CartBench() : context(harness.statePtr(), nullptr) {
    AppState& app = harness.state();
    app.applyLocationRows({{"van", "Van", "store", true, ""}});
    std::vector<dz::store::SyncedProduct> products;
    std::vector<dz::store::InventoryCacheRow> stock;
    for (int i = 0; i < kLines; ++i) {
      dz::store::SyncedProduct product;
      product.id = "prd-" + std::to_string(1000 + i);
      product.name = "صنف " + std::to_string(i);
      product.pack = "كرتون";
      product.price = 10 + i * 0.25;
      products.push_back(product);
      stock.push_back({"inv-" + product.id, product.id, "van", 500});
    }
    app.applyCatalogRows(products);
    app.applyInventoryCacheRows(stock);
    app.isStoreReady.set(true);
    app.activeTab.set("shop");
    for (const auto& product : products) app.setQty(product.id, 2);
    harness.poll();
    ids = products;
  }
  ~CartBench() { dz::model::setCatalogProducts({}); }

  AppHarness harness;
  dz::ui::AppContext context;
  std::vector<dz::store::SyncedProduct> ids;
};

void BM_AppStateSetQty(benchmark::State& run) {
  CartBench bench;
  AppState& app = bench.harness.state();
  std::int64_t qty = 3;
  for (auto _ : run) {
    app.setQty(bench.ids[15].id, qty);
    qty = qty == 3 ? 4 : 3;
    run.PauseTiming();
    bench.harness.poll();
    run.ResumeTiming();
  }
}
BENCHMARK(BM_AppStateSetQty);

void BM_CartPaneStepperTap(benchmark::State& run) {
  CartBench bench;
  dz::ui::CartPaneModel pane;
  pane.setShowsSourceControls(true);
  pane.setContext(&bench.context);
  const QString id = QString::fromStdString(bench.ids[15].id);
  double qty = 3;
  for (auto _ : run) {
    pane.setQty(id, qty);
    benchmark::DoNotOptimize(pane.totalText());
    qty = qty == 3 ? 4 : 3;
    run.PauseTiming();
    bench.harness.poll();
    run.ResumeTiming();
  }
  if (pane.lines()->rowCount() != kLines) run.SkipWithError("the pane lost lines");
}
BENCHMARK(BM_CartPaneStepperTap);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    reporter.printRatio("stepper tap, pane over setQty", "BM_CartPaneStepperTap", "pane",
                        "BM_AppStateSetQty", "setQty");
    const auto tap = reporter.meanSeconds.find("BM_CartPaneStepperTap");
    if (tap != reporter.meanSeconds.end()) {
      std::printf("stepper tap within one 16 ms frame: %s (%.2f ms)\n",
                  tap->second < 0.016 ? "yes" : "no", tap->second * 1e3);
    }
  });
}
