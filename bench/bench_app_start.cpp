// Process start to the first frame of the root view, over a database of a large distributor
// (20,000 products with prices, 200 shops, 50,000 orders of two lines each): the real app binary,
// offscreen, with a private Secret Service; each iteration spawns it with DZ_EXIT_AFTER_FIRST_FRAME
// and takes the time at the line it prints on its first frame. Baseline: opening the same database file and
// reading its row counts. Prints the ratio and the absolute start time (aim: under 1 s). A third
// benchmark lets the app run on until its start has settled (DZ_EXIT_AFTER_FIRST_FRAME=settled)
// and prints the GUI thread's CPU after the first frame and the resident memory at the sign-in
// route (goal: at most 200 MB), with what SQLite holds then beside the connections' page cache
// budget.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ratio_reporter.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/database_factory.h"
#include "engine/db/database_location.h"
#include "engine/db/native_connection_pool.h"
#include "engine/log/default_logger.h"
#include "platform/app_paths.h"
#include "store/commerce_store.h"
#include "store/local_schema.h"
#include "testing/keyring_session.h"
#include "testing/temp_dir.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kProducts = 20'000;
constexpr int kShops = 200;
constexpr int kOrders = 50'000;

// The app's data home, with its database filled once for every benchmark.
struct AppData {
  dz::testing::TempDir home;
  std::filesystem::path databaseFile;

  AppData() {
    setenv("XDG_DATA_HOME", (home.path() / "data").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
    const dz::platform::AppPaths paths;  // the app's own directories under this home
    databaseFile = dz::engine::databaseDirectory(paths) / dz::store::kCommerceDatabaseFilename;
    dz::engine::TestMainExecutor main;
    auto logger = std::make_shared<dz::engine::DefaultLogger>(dz::engine::LogSeverity::fault,
                                                              dz::engine::DefaultLogger::Writers{});
    auto db = dz::engine::makeDatabase(dz::store::buildSyncSchema(),
                                       dz::store::kCommerceDatabaseFilename, logger, {}, paths);
    const auto fill = [&](const std::string& sql, int count) {
      main.run(db->execute("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE "
                           "i < ?) " + sql,
                           {count}));
    };
    fill("INSERT INTO commerce_products (id, sku, name, brand, category_key, packaging, unit, "
         "abbr, barcode) SELECT 'p-' || i, 'SKU-' || i, 'منتج رقم ' || i, 'ماركة', 'cat-' || (i % 12), "
         "'كرتون', 'حبة', 'من', '629' || printf('%010d', i) FROM n",
         kProducts);
    fill("INSERT INTO commerce_product_prices (id, product_id, price, min_price) "
         "SELECT 'pp-' || i, 'p-' || i, 10 + i % 50, 9 + i % 50 FROM n",
         kProducts);
    fill("INSERT INTO commerce_customers (id, name, area, phone) "
         "SELECT 'c-' || i, 'بقالة ' || i, 'رام الله', '+97059' || printf('%07d', i) FROM n",
         kShops);
    fill("INSERT INTO commerce_orders (id, customer_id, order_date, status, paid, discount, "
         "number, created_by, created_at, fulfillment_mode) SELECT 'o-' || i, 'c-' || (i % 200), "
         "'2026-' || printf('%02d', 1 + i % 12) || '-' || printf('%02d', 1 + i % 28), "
         "CASE i % 3 WHEN 0 THEN 'delivered' WHEN 1 THEN 'confirmed' ELSE 'pending' END, 0, 0, "
         "i, 'rep-1', '2026-01-01T08:00:00Z', 'van' FROM n",
         kOrders);
    fill("INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price) "
         "SELECT 'oi-' || i, 'o-' || ((i + 1) / 2), 'p-' || (i % 20000 + 1), 1 + i % 5, 12.5 FROM n",
         2 * kOrders);
    // Rows as a finished first sync leaves them: nothing waits for upload.
    main.run(db->execute("DELETE FROM ks_crud"));
    main.run(db->close());
  }
};

AppData& appData() {
  static AppData data;
  return data;
}

dz::testing::KeyringSession& keyring() {
  static dz::testing::KeyringSession session;
  static const std::string problem = session.start();
  if (!problem.empty()) {
    std::fprintf(stderr, "no private Secret Service: %s\n", problem.c_str());
    std::abort();
  }
  return session;
}

std::filesystem::path appBinary() {
  const char* configured = std::getenv("DZ_APP_BINARY");
  if (configured != nullptr) return configured;
  return std::filesystem::path(DZ_APP_BINARY_PATH);
}

// Spawns the app with DZ_EXIT_AFTER_FIRST_FRAME=`mode` and hands each line it prints to
// `onLine` as it arrives; returns an error text, or "" when the app exited cleanly.
std::string runApp(const char* mode, const std::function<void(const std::string&)>& onLine) {
  appData();
  keyring();
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("DZ_EXIT_AFTER_FIRST_FRAME", mode, 1);
  const std::string binary = appBinary().string();
  int output[2];
  if (pipe(output) != 0) return "no pipe";
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv{const_cast<char*>(binary.c_str()), nullptr};
  const int spawned = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(output[1]);
  if (spawned != 0) {
    close(output[0]);
    return "the app could not be started";
  }
  std::string line;
  char ch = 0;
  while (read(output[0], &ch, 1) == 1) {
    if (ch != '\n') {
      line += ch;
      continue;
    }
    onLine(line);
    line.clear();
  }
  close(output[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the app did not exit cleanly";
  return {};
}

void BM_AppStartToFirstFrame(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    // The time is taken when the first-frame line arrives, not when the process has shut down.
    std::optional<Clock::time_point> firstFrame;
    const std::string problem = runApp("1", [&firstFrame](const std::string&) {
      if (!firstFrame) firstFrame = Clock::now();
    });
    if (!problem.empty() || !firstFrame) {
      state.SkipWithError(problem.empty() ? "no first frame" : problem.c_str());
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(*firstFrame - start).count());
  }
}

// What the start costs after the first frame: the GUI thread's CPU until the store has loaded
// and the process is quiet, and the resident memory then (the app waits at sign-in).
struct Settled {
  std::vector<double> guiMs;
  std::vector<double> rssMb;
  std::vector<double> peakMb;
  std::vector<double> sqliteMb;  // what SQLite holds, its page caches above all
};

Settled& settled() {
  static Settled figures;
  return figures;
}

void BM_AppStartSettled(benchmark::State& state) {
  for (auto _ : state) {
    const auto start = Clock::now();
    double gui = -1, rss = -1, peak = -1, sqlite = -1;
    const std::string problem = runApp("settled", [&](const std::string& line) {
      std::sscanf(line.c_str(),
                  "settled: GUI CPU after first frame %lf ms, RSS %lf MB (peak %lf MB), "
                  "SQLite heap %lf MB",
                  &gui, &rss, &peak, &sqlite);
    });
    if (!problem.empty() || gui < 0) {
      state.SkipWithError(problem.empty() ? "the app never said it had settled" : problem.c_str());
      break;
    }
    settled().guiMs.push_back(gui);
    settled().rssMb.push_back(rss);
    settled().peakMb.push_back(peak);
    settled().sqliteMb.push_back(sqlite);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void BM_OpenDatabaseAndCount(benchmark::State& state) {
  const std::string path = appData().databaseFile.string();
  for (auto _ : state) {
    const auto start = Clock::now();
    sqlite3* connection = nullptr;
    sqlite3_open_v2(path.c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
    std::int64_t total = 0;
    for (const char* sql : {"SELECT count(*) FROM commerce_orders",
                            "SELECT count(*) FROM commerce_products"}) {
      sqlite3_stmt* statement = nullptr;
      if (sqlite3_prepare_v2(connection, sql, -1, &statement, nullptr) == SQLITE_OK &&
          sqlite3_step(statement) == SQLITE_ROW) {
        total += sqlite3_column_int64(statement, 0);
      }
      sqlite3_finalize(statement);
    }
    sqlite3_close(connection);
    if (total != kOrders + kProducts) {
      state.SkipWithError("the database does not hold the rows it was filled with");
      break;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
}

BENCHMARK(BM_OpenDatabaseAndCount)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppStartToFirstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppStartSettled)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    reporter.printRatio("app start to first frame vs opening the database and counting",
                        "BM_AppStartToFirstFrame/iterations:5/manual_time", "start",
                        "BM_OpenDatabaseAndCount/manual_time", "open and count");
    const auto start =
        reporter.meanSeconds.find("BM_AppStartToFirstFrame/iterations:5/manual_time");
    if (start != reporter.meanSeconds.end()) {
      std::printf("app start to first frame: %.0f ms (aim: under 1000 ms)\n", start->second * 1e3);
    }
    const Settled& figures = settled();
    if (!figures.guiMs.empty()) {
      std::printf("start with %d orders: GUI CPU after first frame %.0f ms; RSS at sign-in %.0f MB "
                  "(peak %.0f MB; goal: RSS <= 200 MB); SQLite heap %.1f MB (page cache budget "
                  "%d KiB for each of the five connections)\n",
                  kOrders, median(figures.guiMs), median(figures.rssMb), median(figures.peakMb),
                  median(figures.sqliteMb), dz::engine::kPageCacheKiB);
    }
  });
}
