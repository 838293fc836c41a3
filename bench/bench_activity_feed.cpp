// Cost of opening the activity feed of a customer with 2,000 orders and 2,000 payments: the two
// app-state queries, the merge into one feed (day parsing and the stable sort), the replaced-order
// index, and the row maps of the first page handed to the list model. The baseline is the two
// bare queries. A page switch (the next 30 entries added to the list) is measured on its own; it
// has to stay well inside one 60 Hz frame. After the runs the program prints the ratio open /
// bare queries.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "model/day_text.h"
#include "model/registries.h"
#include "ratio_reporter.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"
#include "ui/customers/activity_feed_model.h"

namespace {

constexpr int kEach = 2'000;

struct Feed {
  Feed() : context(harness.statePtr(), nullptr) {
    std::vector<dz::model::Product> products;
    for (int p = 0; p < 50; ++p) {
      dz::model::Product product;
      product.productId = "prd-" + std::to_string(p);
      product.name = "منتج رقم " + std::to_string(p) + " كيس";
      product.price = 3 + p;
      products.push_back(product);
    }
    dz::model::setCatalogProducts(products);
    dz::model::setCatalogShops({dz::model::Shop{.id = "shop-1", .name = "بقالة"}});
    auto& app = harness.state();
    const auto now = app.now();
    std::vector<dz::model::Order> orders;
    std::vector<dz::model::Payment> payments;
    for (int i = 0; i < kEach; ++i) {
      const auto day = dz::model::dayString(now - std::chrono::hours(24 * (i / 3)));
      dz::model::Order order;
      order.id = "ord-" + std::to_string(i);
      order.number = "SO-" + std::to_string(i);
      order.date = day;
      order.status = static_cast<dz::model::OrderStatus>(i % 4);
      for (int line = 0; line < 4; ++line) {
        order.items.push_back({"prd-" + std::to_string((i + line) % 50), 1 + line, std::nullopt, ""});
      }
      orders.push_back(std::move(order));
      dz::model::Payment payment;
      payment.id = "pay-" + std::to_string(i);
      payment.date = day;
      payment.amount = 10 + i;
      payment.method = "نقدًا";
      payments.push_back(std::move(payment));
    }
    dz::state::AppState::mutate(app.sessionOrders, [&](auto& map) { map["shop-1"] = orders; });
    dz::state::AppState::mutate(app.sessionPayments, [&](auto& map) { map["shop-1"] = payments; });
    app.activeTab.set("shop-1");
  }
  ~Feed() {
    dz::model::setCatalogProducts({});
    dz::model::setCatalogShops({});
  }
  dz::state::testing::AppHarness harness;
  dz::ui::AppContext context;
};

void BM_OpenFeed(benchmark::State& bench) {
  Feed feed;
  for (auto _ : bench) {
    dz::ui::ActivityFeedModel model;
    model.setShopId("shop-1");
    model.setContext(&feed.context);
    benchmark::DoNotOptimize(model.entryList().rowCount());
  }
}

void BM_BareQueries(benchmark::State& bench) {
  Feed feed;
  auto& app = feed.harness.state();
  for (auto _ : bench) {
    auto orders = app.activeShopOrders();
    auto payments = app.activeShopPayments();
    benchmark::DoNotOptimize(orders.size() + payments.size());
  }
}

void BM_PageSwitch(benchmark::State& bench) {
  Feed feed;
  dz::ui::ActivityFeedModel model;
  model.setShopId("shop-1");
  model.setContext(&feed.context);
  bool other = false;
  for (auto _ : bench) {
    bench.PauseTiming();
    other = !other;
    model.setShopId(other ? "shop-x" : "shop-1");  // back to the first page
    bench.ResumeTiming();
    model.showMore();
    benchmark::DoNotOptimize(model.entryList().rowCount());
  }
}

BENCHMARK(BM_OpenFeed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareQueries)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PageSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    reporter.printRatio("feed open / bare queries", "BM_OpenFeed", "open", "BM_BareQueries",
                        "bare queries");
  });
}
