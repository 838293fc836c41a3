// The first full sync of a new database, for two tenants: the development server's seed (a few
// thousand rows over the app's synced tables) and a large distributor grown from it (20,000
// products with their prices, 60,000 lots, 50,000 orders with three lines each). The rows are
// streamed over loopback HTTP into a fresh database file through the sync client and the core,
// until the database reports its first complete sync. Against it, the baseline: the same rows
// written into a fresh file with plain prepared INSERTs in one transaction, into tables of the
// same columns. Both time the whole job, opening the file included. After the last sync of each
// tenant the program checks that the synced tables hold exactly the baseline's rows, and it ends
// with each tenant's ratio.
// Beside each benchmark's CPU column (the main thread's), the program reports the whole
// process's CPU time per iteration (every thread: the pool's workers, the server's), which is
// what a device pays.
// The files go to the temporary directory: on a disk the commits' syncs weigh on both sides
// (the sync commits once per batch of lines); TMPDIR=/dev/shm leaves the processing alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "devserver/dev_server.h"
#include "devserver/server_data.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/backend_connector.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/database_factory.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/log/default_logger.h"
#include "engine/sync/sync_connect.h"
#include "model/day_text.h"
#include "platform/app_paths.h"
#include "store/local_schema.h"
#include "testing/temp_dir.h"

#include "ratio_reporter.h"

namespace {

using Clock = std::chrono::steady_clock;
using boost::asio::awaitable;

// CPU time of the whole process so far, every thread's, in seconds.
double processCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Whole-process CPU per iteration, in seconds, of the last run of each benchmark, by what it
// ran ("sync" or "inserts") and for which tenant.
std::map<std::pair<std::string, const void*>, double> processCpuPerIteration;

void recordProcessCpu(benchmark::State& state, const char* what, const void* tenant,
                      double seconds) {
  if (state.iterations() == 0) return;
  const double perIteration = seconds / static_cast<double>(state.iterations());
  state.counters["process_cpu_ms"] = perIteration * 1e3;
  processCpuPerIteration[{what, tenant}] = perIteration;
}

// One data set: the rows by table, as the fixture JSON ("buckets", "tables") that seeds the
// server, and the server that holds them.
struct Tenant {
  nlohmann::json fixture;
  std::unique_ptr<dz::devserver::DevServer> server;

  std::int64_t rowCount() const {
    std::int64_t rows = 0;
    for (const auto& [table, tableRows] : fixture.at("tables").items()) rows += tableRows.size();
    return rows;
  }
};

// The development server's seed with its relative dates ({"days_ago": N}) resolved as the server
// resolves them when it loads the seed: the rows it serves, which the baseline writes too.
nlohmann::json seedFixture() {
  std::ifstream file(dz::devserver::DevServerOptions::defaultSeedPath());
  return dz::devserver::withRelativeDaysResolved(nlohmann::json::parse(file),
                                                 dz::model::todayDayString());
}

// A server that holds exactly the fixture's rows (seeded with them, its own seed file left out).
std::unique_ptr<dz::devserver::DevServer> serverOf(const nlohmann::json& fixture) {
  dz::devserver::DevServerOptions options;
  options.seedPath.reset();
  auto server = std::make_unique<dz::devserver::DevServer>(options);
  server->data().seed(fixture);
  return server;
}

// `count` rows made from `models` in turn: copy k of a model gets "-k" appended to its id and to
// every reference ("..._id") it holds, so the copies stay unique and point at copies.
nlohmann::json grown(const nlohmann::json& models, int count) {
  nlohmann::json rows = nlohmann::json::array();
  for (int i = 0; i < count; ++i) {
    nlohmann::json row = models[i % models.size()];
    const std::string suffix = "-" + std::to_string(i / models.size());
    for (auto& [key, value] : row.items()) {
      if (value.is_string() && (key == "id" || key.ends_with("_id"))) {
        value = value.get<std::string>() + suffix;
      }
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

// The large distributor: the seed's small tables as they are, its catalogue and lots grown, and
// orders with three lines each, spread over the seed's customers and the grown products.
nlohmann::json largeFixture() {
  nlohmann::json fixture = seedFixture();
  nlohmann::json& tables = fixture.at("tables");
  constexpr int kProducts = 20'000;
  tables["commerce_products"] = grown(tables["commerce_products"], kProducts);
  tables["commerce_product_prices"] = grown(tables["commerce_product_prices"], kProducts);
  tables["commerce_inventory_lots"] = grown(tables["commerce_inventory_lots"], 60'000);
  const nlohmann::json& customers = tables["commerce_customers"];
  const nlohmann::json& products = tables["commerce_products"];
  nlohmann::json orders = nlohmann::json::array();
  nlohmann::json items = nlohmann::json::array();
  for (int i = 0; i < 50'000; ++i) {
    const std::string id = "ord-" + std::to_string(100000 + i);
    orders.push_back({{"id", id},
                      {"customer_id", customers[i % customers.size()]["id"]},
                      {"order_date", "2026-11-" + std::to_string(10 + i % 20)},
                      {"status", i % 9 == 0 ? "delivered" : "placed"},
                      {"paid", i % 3 == 0 ? 1 : 0},
                      {"discount", (i % 5) * 0.25},
                      {"number", 1000 + i},
                      {"created_by", "rep-0001"},
                      {"created_at", "2026-11-10T08:15:00Z"},
                      {"supersedes_order_id", nullptr},
                      {"fulfillment_mode", "van"},
                      {"delivery_date", nullptr},
                      {"loaded_location_id", "loc-van-1"},
                      {"note", i % 4 == 0 ? "\xD8\xA8\xD8\xB9\xD8\xAF \xD8\xA7\xD9\x84\xD8\xB8\xD9\x87\xD8\xB1" : ""},
                      {"edited", 0},
                      {"lifecycle_op", nullptr},
                      {"manifest_op", nullptr}});
    for (int line = 0; line < 3; ++line) {
      const nlohmann::json& product = products[(i * 7 + line * 13) % products.size()];
      items.push_back({{"id", id + "-" + std::to_string(line)},
                       {"order_id", id},
                       {"product_id", product["id"]},
                       {"quantity", 1 + (i + line) % 12},
                       {"unit_price", 12.3 + (i % 17) * 0.1},
                       {"note", nullptr}});
    }
  }
  tables["commerce_orders"] = std::move(orders);
  tables["commerce_order_items"] = std::move(items);
  return fixture;
}

Tenant& seedTenant() {
  static Tenant tenant = [] {
    Tenant made{seedFixture(), nullptr};
    made.server = serverOf(made.fixture);
    return made;
  }();
  return tenant;
}

Tenant& largeTenant() {
  static Tenant tenant = [] {
    Tenant made{largeFixture(), nullptr};
    made.server = serverOf(made.fixture);
    return made;
  }();
  return tenant;
}

class Connector final : public dz::engine::DarireruBackendConnector {
 public:
  explicit Connector(std::string baseUrl) : baseUrl_(std::move(baseUrl)) {}
  awaitable<std::optional<dz::engine::DarireruCredentials>> fetchCredentials() override {
    co_return dz::engine::DarireruCredentials(baseUrl_, "token");
  }

 private:
  std::string baseUrl_;
};

std::shared_ptr<dz::engine::LoggerProtocol> quietLogger() {
  return std::make_shared<dz::engine::DefaultLogger>(dz::engine::LogSeverity::fault,
                                                     dz::engine::DefaultLogger::Writers{});
}

// Binds one JSON value to a parameter the way SQLite would store it.
void bindValue(sqlite3_stmt* statement, int index, const nlohmann::json& value) {
  if (value.is_null()) {
    sqlite3_bind_null(statement, index);
  } else if (value.is_boolean()) {
    sqlite3_bind_int64(statement, index, value.get<bool>() ? 1 : 0);
  } else if (value.is_number_integer()) {
    sqlite3_bind_int64(statement, index, value.get<std::int64_t>());
  } else if (value.is_number()) {
    sqlite3_bind_double(statement, index, value.get<double>());
  } else if (value.is_string()) {
    const auto& text = value.get_ref<const std::string&>();
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  } else {
    const std::string text = value.dump();
    sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()),
                      SQLITE_TRANSIENT);
  }
}

void check(int result, sqlite3* connection) {
  if (result != SQLITE_OK && result != SQLITE_DONE) {
    std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(connection));
    std::abort();
  }
}

void execute(sqlite3* connection, const std::string& sql) {
  check(sqlite3_exec(connection, sql.c_str(), nullptr, nullptr, nullptr), connection);
}

// The same rows into a fresh file: a table per synced table with the columns its rows carry,
// one prepared INSERT per table, one transaction.
void writeWithPlainInserts(const nlohmann::json& tables, const std::string& path) {
  auto raw =
      dz::engine::RawSqliteConnection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3* connection = raw.connection();
  execute(connection, "PRAGMA journal_mode = WAL");
  execute(connection, "BEGIN");
  for (const auto& [table, tableRows] : tables.items()) {
    std::vector<std::string> columns;
    for (const auto& [column, value] : tableRows.at(0).items()) columns.push_back(column);
    std::string create = "CREATE TABLE " + table + " (";
    std::string insert = "INSERT INTO " + table + " (";
    std::string placeholders;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      const char* separator = i == 0 ? "" : ", ";
      create += separator + columns[i] + (columns[i] == "id" ? " TEXT PRIMARY KEY" : "");
      insert += separator + columns[i];
      placeholders += std::string(separator) + "?";
    }
    execute(connection, create + ")");
    sqlite3_stmt* statement = nullptr;
    check(sqlite3_prepare_v2(connection, (insert + ") VALUES (" + placeholders + ")").c_str(), -1,
                             &statement, nullptr),
          connection);
    for (const auto& row : tableRows) {
      for (std::size_t i = 0; i < columns.size(); ++i) {
        bindValue(statement, static_cast<int>(i + 1), row.contains(columns[i]) ? row[columns[i]]
                                                                           : nlohmann::json());
      }
      check(sqlite3_step(statement), connection);
      sqlite3_reset(statement);
    }
    sqlite3_finalize(statement);
  }
  execute(connection, "COMMIT");
}

void BM_PlainPreparedInserts(benchmark::State& state, Tenant& (*tenant)()) {
  const nlohmann::json& tables = tenant().fixture.at("tables");
  double cpu = 0;
  for (auto _ : state) {
    dz::testing::TempDir directory;
    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    writeWithPlainInserts(tables, directory.file("plain.sqlite").string());
    cpu += processCpuSeconds() - cpuStart;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  recordProcessCpu(state, "inserts", reinterpret_cast<const void*>(tenant), cpu);
  state.SetItemsProcessed(state.iterations() * tenant().rowCount());
}

// The file of the database `directory` holds.
std::string databaseFile(const dz::testing::TempDir& directory) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(directory.path())) {
    if (entry.path().filename() == "bench.sqlite") return entry.path().string();
  }
  std::fprintf(stderr, "no database file in %s\n", directory.path().c_str());
  std::abort();
}

// Checks that every table of the fixture holds the same rows, over the fixture's columns, in the
// synced file as in a file written with plain inserts.
void checkSameRows(const nlohmann::json& tables, const dz::testing::TempDir& directory) {
  const std::string plain = directory.file("plain.sqlite").string();
  writeWithPlainInserts(tables, plain);
  auto raw = dz::engine::RawSqliteConnection::open(databaseFile(directory), SQLITE_OPEN_READWRITE);
  sqlite3* connection = raw.connection();
  execute(connection, "ATTACH '" + plain + "' AS plain");
  for (const auto& [table, tableRows] : tables.items()) {
    std::string columns;
    for (const auto& [column, value] : tableRows.at(0).items()) {
      columns += (columns.empty() ? "" : ", ") + column;
    }
    for (const auto& [from, to] : {std::pair{"main", "plain"}, std::pair{"plain", "main"}}) {
      const std::string sql = "SELECT count(*) FROM (SELECT " + columns + " FROM " + from + "." +
                              table + " EXCEPT SELECT " + columns + " FROM " + to + "." + table +
                              ")";
      sqlite3_stmt* statement = nullptr;
      check(sqlite3_prepare_v2(connection, sql.c_str(), -1, &statement, nullptr), connection);
      sqlite3_step(statement);
      const auto differing = sqlite3_column_int64(statement, 0);
      sqlite3_finalize(statement);
      if (differing != 0) {
        std::fprintf(stderr, "%s: %lld rows of %s are not in %s\n", table.c_str(),
                     static_cast<long long>(differing), from, to);
        std::abort();
      }
    }
  }
}

void BM_FirstFullSyncOverLoopback(benchmark::State& state, Tenant& (*tenant)()) {
  dz::engine::TestMainExecutor main;
  Tenant& data = tenant();
  auto connector = std::make_shared<Connector>(data.server->baseUrl());
  const auto logger = quietLogger();
  std::int64_t done = 0;
  double cpu = 0;
  for (auto _ : state) {
    dz::testing::TempDir directory;
    const auto start = Clock::now();
    const double cpuStart = processCpuSeconds();
    auto db = std::dynamic_pointer_cast<dz::engine::DarireruDatabaseImpl>(
        dz::engine::makeDatabase(dz::store::buildSyncSchema(), "bench.sqlite", logger, {},
                                 dz::platform::AppPaths(directory.path())));
    main.run(dz::engine::connect(db, connector, dz::engine::ConnectOptions::Seconds(1),
                                 dz::engine::ConnectOptions::Seconds(0.05)));
    main.run(db->waitForFirstSync());
    cpu += processCpuSeconds() - cpuStart;
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    main.run(db->disconnect());
    main.run(db->close(false));
    if (++done == state.max_iterations) {
      state.PauseTiming();
      checkSameRows(data.fixture.at("tables"), directory);
      state.ResumeTiming();
    }
  }
  recordProcessCpu(state, "sync", reinterpret_cast<const void*>(tenant), cpu);
  state.SetItemsProcessed(state.iterations() * data.rowCount());
}

// "<title>: whole-process CPU <sync> ms per sync, <inserts> ms per plain run (ratio <r>)",
// when both ran.
void printProcessCpu(const char* title, Tenant& (*tenant)()) {
  const auto* key = reinterpret_cast<const void*>(tenant);
  const auto measured = processCpuPerIteration.find({"sync", key});
  const auto plain = processCpuPerIteration.find({"inserts", key});
  if (measured == processCpuPerIteration.end() || plain == processCpuPerIteration.end() ||
      plain->second <= 0) {
    return;
  }
  std::printf("%s: whole-process CPU %.1f ms per sync, %.1f ms per plain run (ratio %.2f)\n",
              title, measured->second * 1e3, plain->second * 1e3,
              measured->second / plain->second);
}

BENCHMARK_CAPTURE(BM_PlainPreparedInserts, seed, &seedTenant)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFullSyncOverLoopback, seed, &seedTenant)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_PlainPreparedInserts, large, &largeTenant)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstFullSyncOverLoopback, large, &largeTenant)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    reporter.printRatio("seed: first full sync over loopback / plain prepared inserts (aim: <= 3)",
                        "BM_FirstFullSyncOverLoopback/seed/iterations:5/manual_time", "sync",
                        "BM_PlainPreparedInserts/seed/manual_time", "inserts");
    printProcessCpu("seed", &seedTenant);
    reporter.printRatio("large tenant: first full sync over loopback / plain prepared inserts",
                        "BM_FirstFullSyncOverLoopback/large/iterations:2/manual_time", "sync",
                        "BM_PlainPreparedInserts/large/iterations:3/manual_time", "inserts");
    printProcessCpu("large tenant", &largeTenant);
  });
}
