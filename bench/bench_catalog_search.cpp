// Cost of one keystroke in the catalogue's search over 20,000 products: the grid's whole
// pipeline (search over the normalised fields, chip counts, category filter, sections) and the
// update of its list model, driven through the app state as the search field does. The baseline
// is a bare loop that lower-cases the same four fields of every product and looks for the same
// query. After the runs the program prints the ratio grid / bare loop of the mean time per
// keystroke.
#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "model/registries.h"
#include "ratio_reporter.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/bridge/app_context.h"
#include "ui/catalog/catalog_grid_model.h"

namespace {

constexpr int kProducts = 20'000;
const std::vector<std::string> kQueries{"s", "su", "sug", "suga", "sugar", "sugar 1"};

std::vector<dz::model::Product> catalogue() {
  std::vector<dz::model::Product> products;
  products.reserve(kProducts);
  const char* words[] = {"Sugar", "Rice", "Milk", "Cheese", "Soap", "Tea", "Coffee", "Oil"};
  for (int i = 0; i < kProducts; ++i) {
    dz::model::Product p;
    p.productId = "prd-" + std::to_string(i);
    p.name = std::string(words[i % 8]) + " " + std::to_string(i) + " كيس";
    p.brand = "Brand " + std::to_string(i % 97);
    p.barcode = std::to_string(6291041500000LL + i);
    p.abbr = words[i % 8];
    p.cat = "cat-" + std::to_string(i % 12);
    p.price = i % 300;
    products.push_back(std::move(p));
  }
  return products;
}

void BM_GridKeystroke(benchmark::State& bench) {
  dz::state::testing::AppHarness harness;
  dz::model::setCatalogProducts(catalogue());
  std::vector<dz::model::Category> categories;
  for (int c = 0; c < 12; ++c) categories.push_back({"cat-" + std::to_string(c), "Cat", 0.7, 0.1, 30.0 * c});
  dz::model::setCatalogCategories(categories);
  dz::ui::AppContext context(harness.statePtr(), nullptr);
  auto& app = harness.state();
  app.activeTab.set("shop-1");
  dz::ui::CatalogGridModel grid;
  grid.setContentWidth(1024);
  grid.setContext(&context);
  std::size_t i = 0;
  for (auto _ : bench) {
    const std::string& query = kQueries[i++ % kQueries.size()];
    dz::state::AppState::mutate(app.catalogSearchByShop,
                                [&](auto& byShop) { byShop["shop-1"] = query; });
    benchmark::DoNotOptimize(grid.visibleCount());
  }
  dz::model::setCatalogProducts({});
}

void BM_BareLowerCaseMatch(benchmark::State& bench) {
  const auto products = catalogue();
  std::size_t i = 0;
  for (auto _ : bench) {
    const std::string& query = kQueries[i++ % kQueries.size()];
    std::size_t found = 0;
    for (const auto& p : products) {
      for (const std::string* field : {&p.name, &p.brand, &p.barcode, &p.abbr}) {
        std::string lowered = *field;
        std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        if (lowered.find(query) != std::string::npos) {
          ++found;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(found);
  }
}

BENCHMARK(BM_GridKeystroke)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLowerCaseMatch)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    reporter.printRatio("keystroke grid / bare loop", "BM_GridKeystroke", "grid",
                        "BM_BareLowerCaseMatch", "bare loop");
  });
}
