// The road of queued orders to the platform: 200 confirmed van orders (three lines each, each
// line sold from one lot) are placed while offline, then the store connects to the loopback
// development server. Measured: the time from connecting until the upload queue is empty and the
// write checkpoint that follows it has been applied (every order posted, applied by the server
// and streamed back). The baseline is the time it took to place the same 200 orders through the
// store. After the runs the program prints the ratio upload / placing.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "engine/async/sleep.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/connect_options.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/sync/sync_connect.h"
#include "model/endpoints.h"
#include "model/identifiers.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "services/connector/backend_connector.h"
#include "store/commerce_store.h"
#include "testing/temp_dir.h"
#include "ratio_reporter.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr int kOrders = 200;
constexpr int kProducts = 20;
constexpr int kLines = 3;

std::string productId(int index) { return "p-" + std::to_string(index); }

boost::asio::awaitable<std::optional<dz::services::RepAccessToken>> signedIn() {
  co_return dz::services::RepAccessToken{"rep", "access"};
}

// One run's world: a development server holding the van, a store on a fresh file that holds
// the van's stock, and the orders placed offline.
class Run {
 public:
  Run() : store_(main_.executor(), dz::platform::AppPaths(dir_.path())) {
    std::vector<std::string> tables;
    for (const auto& [table, columns] : server_.data().tables()) tables.push_back(table);
    server_.data().defineBucket("global", 3, tables);
    server_.data().putRow("commerce_locations", {{"id", "van"}, {"name", "Van"}});
    main_.run(store_.db()->writeTransaction([](dz::engine::Transaction& tx) {
      for (int p = 0; p < kProducts; ++p) {
        tx.execute("INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost,"
                   " qty_received, qty_remaining, received_at) VALUES (?, ?, 'van', 1, 100000,"
                   " 100000, '2024-01-01')",
                   {"lot-" + productId(p), productId(p)});
        tx.execute("INSERT INTO commerce_inventory (id, product_id, location_id, qty)"
                   " VALUES (?, ?, 'van', 100000)",
                   {"inv-" + productId(p), productId(p)});
      }
    }));
    main_.run(store_.db()->execute("DELETE FROM ks_crud"));
  }
  ~Run() {
    main_.run(store_.db()->disconnect());
    main_.run(store_.db()->close());
  }

  // Places every order, each in its own transaction as the app does; returns the time taken.
  std::chrono::duration<double> placeOrders() {
    const auto start = Clock::now();
    for (int round = 0; round < kOrders; ++round) {
      dz::store::NewOrder order;
      order.orderId = dz::model::uuidV7String();
      order.customerId = "shop-" + std::to_string(round % 30);
      order.orderDate = "2024-06-01";
      order.status = "confirmed";
      order.createdBy = "rep";
      order.fulfillmentMode = "van";
      for (int line = 0; line < kLines; ++line) {
        const std::string product = productId((round * kLines + line) % kProducts);
        order.items.push_back({product, 2, 5.0, ""});
        order.lineSources[product] = "van";
        order.salePlans.push_back({dz::model::uuidV7String(), dz::model::uuidV7String(),
                                   product, "van", 2, order.orderId,
                                   {{"lot-" + product, 2, 1.0}}});
      }
      main_.run(store_.db()->writeTransaction([&order](dz::engine::Transaction& tx) {
        dz::store::CommerceStore::placeOrder(tx, order);
      }));
    }
    return Clock::now() - start;
  }

  // Connects and waits until the queue is empty and the write checkpoint applied; returns the
  // time taken.
  std::chrono::duration<double> uploadAll() {
    auto connector = std::make_shared<dz::services::connector::DazoruBackendConnector>(
        signedIn,
        dz::model::PlatformEndpoints(
            dz::model::BackendConfiguration{server_.baseUrl(), server_.baseUrl()}),
        [] { return true; });
    const auto start = Clock::now();
    main_.run(dz::engine::connect(
        std::dynamic_pointer_cast<dz::engine::DarireruDatabaseImpl>(store_.db()), connector,
        dz::engine::ConnectOptions(dz::engine::ConnectOptions::Seconds(0.001),
                                   dz::engine::ConnectOptions::Seconds(0.05))));
    main_.run(waitForCheckpoint());
    return Clock::now() - start;
  }

 private:
  boost::asio::awaitable<void> waitForCheckpoint() {
    const auto clientId = co_await store_.db()->get(
        "SELECT darireru_client_id()", [](const dz::engine::SqlCursor& c) { return c.getString(0); });
    const auto deadline = Clock::now() + 120s;
    for (;;) {
      const auto state = co_await store_.db()->get(
          "SELECT (SELECT count(*) FROM ks_crud), (SELECT target_op FROM ks_buckets WHERE name ="
          " '$local'), (SELECT last_op FROM ks_buckets WHERE name = '$local')",
          [](const dz::engine::SqlCursor& c) {
            return std::array<std::int64_t, 3>{c.getInt64(0), c.getInt64Optional(1).value_or(-1),
                                               c.getInt64Optional(2).value_or(-1)};
          });
      const auto checkpoint = server_.data().writeCheckpoint(clientId);
      if (state[0] == 0 && checkpoint && state[1] == *checkpoint && state[2] >= *checkpoint) {
        co_return;
      }
      if (Clock::now() > deadline) {
        std::fprintf(stderr, "the upload did not finish\n");
        std::abort();
      }
      co_await dz::engine::sleep(1ms);
    }
  }

  dz::testing::TempDir dir_;
  dz::engine::TestMainExecutor main_;
  dz::devserver::DevServer server_{[] {
    dz::devserver::DevServerOptions options;
    options.seedPath = std::nullopt;
    return options;
  }()};
  dz::store::CommerceStore store_;
};

void BM_PlaceOrdersOffline(benchmark::State& state) {
  for (auto _ : state) {
    Run run;
    state.SetIterationTime(run.placeOrders().count());
  }
  state.SetItemsProcessed(state.iterations() * kOrders);
}

void BM_UploadQueuedOrders(benchmark::State& state) {
  for (auto _ : state) {
    Run run;
    run.placeOrders();
    state.SetIterationTime(run.uploadAll().count());
  }
  state.SetItemsProcessed(state.iterations() * kOrders);
}

BENCHMARK(BM_PlaceOrdersOffline)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UploadQueuedOrders)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The engine's and the server's log lines would drown the table.
  dz::platform::setLogSink([](const dz::platform::LogEntry&) {});
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    reporter.printRatio("upload of 200 queued orders / placing them",
                        "BM_UploadQueuedOrders/iterations:3/manual_time", "upload",
                        "BM_PlaceOrdersOffline/iterations:3/manual_time", "placing");
  });
}
