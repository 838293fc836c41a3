// Cost of placing an order through the app state: a confirmed van order of 30 lines, each from
// its product's oldest lot, on a catalogue of 2,000 (and then 20,000) products with three lots
// each. One round is
// everything placeOrderFromCart does (checks, sources, sale planning from the lot mirror,
// totals, receipt, snapshot) and its write on the customer's write chain, awaited to the end.
// The baseline writes the same kind of order with the store's placeOrder alone in one write
// transaction of the same database. After the runs the program prints the ratio state / store
// of the mean time per order, for each catalogue size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "model/identifiers.h"
#include "ratio_reporter.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "store/place_order.h"

namespace {

using dz::state::AppState;
using dz::state::testing::AppHarness;

constexpr int kSmallCatalogue = 2'000;
constexpr int kLargeCatalogue = 20'000;
constexpr int kLotsPerProduct = 3;
constexpr int kLines = 30;
constexpr const char* kVan = "van-1";
constexpr const char* kShop = "shop-1";

std::string productId(int index) { return "product-" + std::to_string(index); }
std::string lotId(int product, int lot) {
  return productId(product) + "-lot-" + std::to_string(lot);
}

// A harness whose database and mirrors hold the van, the catalogue and its lots (a million
// units in each, so the mirror never runs short while the rounds consume).
class Shop {
 public:
  explicit Shop(int productCount) {
    harness.exec(std::string("INSERT INTO commerce_locations (id, name, type, is_active) VALUES ('") +
                 kVan + "', 'Van', 'store', 1)");
    std::vector<dz::store::SyncedProduct> products;
    std::vector<dz::store::InventoryLotRow> lots;
    std::string productRows, priceRows, lotRows;
    for (int p = 0; p < productCount; ++p) {
      dz::store::SyncedProduct product;
      product.id = productId(p);
      product.name = "Product " + std::to_string(p);
      product.price = 5;
      products.push_back(product);
      productRows += (p ? ", ('" : "('") + product.id + "', '" + product.name + "')";
      priceRows += (p ? ", ('price-" : "('price-") + product.id + "', '" + product.id + "', 5)";
      for (int l = 0; l < kLotsPerProduct; ++l) {
        const std::string received = "2024-0" + std::to_string(l + 1) + "-01";
        lots.push_back({lotId(p, l), product.id, kVan, 1.0 + l, 1'000'000, received});
        lotRows += std::string(p || l ? ", ('" : "('") + lotId(p, l) + "', '" + product.id +
                   "', '" + kVan + "', " + std::to_string(1.0 + l) +
                   ", 1000000, 1000000, '" + received + "')";
      }
    }
    harness.exec("INSERT INTO commerce_products (id, name) VALUES " + productRows);
    harness.exec("INSERT INTO commerce_product_prices (id, product_id, price) VALUES " +
                 priceRows);
    harness.exec(
        "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
        "qty_received, qty_remaining, received_at) VALUES " + lotRows);
    harness.exec("DELETE FROM ks_crud");
    AppState& state = harness.state();
    state.syncedProducts.set(std::move(products));
    state.inventoryLots.set(std::move(lots));
    state.syncedLocations.set({dz::store::SyncedLocation{kVan, "Van", "store", true, ""}});
    state.isStoreReady.set(true);
    state.activeTab.set(kShop);
  }

  AppHarness harness;
};

int productsOf(const benchmark::State& bench) { return static_cast<int>(bench.range(0)); }

void BM_PlaceOrderThroughAppState(benchmark::State& bench) {
  const int productCount = productsOf(bench);
  Shop shop(productCount);
  AppState& state = shop.harness.state();
  int round = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    // The toasts of earlier rounds go, so the list stays short.
    shop.harness.advance(std::chrono::seconds(3));
    // The lot watch delivers the mirror read after the last round's commit (the units taken do
    // not matter here), which lets the lots that round held back go.
    AppState::mutate(state.inventoryLots, [](auto&) {});
    dz::state::AppState::Map<std::string, std::int64_t> cart;
    for (int line = 0; line < kLines; ++line) {
      cart[productId((round * kLines + line) % productCount)] = 3;
    }
    AppState::mutate(state.carts, [&](auto& carts) { carts[kShop] = cart; });
    ++round;
    bench.ResumeTiming();

    if (!state.placeOrderFromCart(dz::model::OrderStatus::confirmed)) {
      bench.SkipWithError("the placement was refused");
      break;
    }
    shop.harness.run(state.cartWriteChains.at(kShop).join());
  }
  if (state.queueCount.get() == 0) bench.SkipWithError("nothing was written");
  bench.SetItemsProcessed(bench.iterations());
}

void BM_PlaceOrderStoreAlone(benchmark::State& bench) {
  const int productCount = productsOf(bench);
  Shop shop(productCount);
  int round = 0;
  for (auto _ : bench) {
    bench.PauseTiming();
    dz::store::NewOrder order;
    order.orderId = dz::model::uuidV7String();
    order.customerId = kShop;
    order.orderDate = "2025-06-15";
    order.status = "confirmed";
    order.fulfillmentMode = "van";
    for (int line = 0; line < kLines; ++line) {
      const int p = (round * kLines + line) % productCount;
      order.items.push_back({productId(p), 3, 5.0, ""});
      order.lineSources[productId(p)] = kVan;
      order.salePlans.push_back({dz::model::uuidV7String(), dz::model::uuidV7String(),
                                 productId(p), kVan, 3, order.orderId, {{lotId(p, 0), 3, 1.0}}});
    }
    ++round;
    bench.ResumeTiming();

    shop.harness.run(shop.harness.store().db()->writeTransaction(
        [&order](dz::engine::Transaction& transaction) {
          dz::store::CommerceStore::placeOrder(transaction, order);
        }));
  }
  bench.SetItemsProcessed(bench.iterations());
}

BENCHMARK(BM_PlaceOrderThroughAppState)
    ->Arg(kSmallCatalogue)
    ->Arg(kLargeCatalogue)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlaceOrderStoreAlone)
    ->Arg(kSmallCatalogue)
    ->Arg(kLargeCatalogue)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    for (const int products : {kSmallCatalogue, kLargeCatalogue}) {
      const std::string title =
          "app state / store time per order, " + std::to_string(products) + " products";
      const std::string arg = "/" + std::to_string(products);
      reporter.printRatio(title.c_str(), "BM_PlaceOrderThroughAppState" + arg, "state",
                          "BM_PlaceOrderStoreAlone" + arg, "store");
    }
  });
}
