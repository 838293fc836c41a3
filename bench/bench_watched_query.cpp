// How fast a watched query brings a committed write to its consumer: a count over 10,000 rows
// is watched with the usual 0.03 s throttle, and each iteration commits one insert right after
// the previous fresh result, while the watch sleeps. Reported beside the throttle:
//   write_to_result_ms  (the iteration time) from the committed write to the fresh result;
//   median_write_to_result_ms  its median;
//   median_engine_share_ms     the median time between two fresh results minus the throttle:
//                              what the engine itself spends on one run (target: below 5 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <vector>

#include "engine/async/sleep.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/database_factory.h"
#include "engine/db/query_interface.h"
#include "engine/log/default_logger.h"
#include "platform/app_paths.h"
#include "testing/temp_dir.h"

namespace {

using dz::engine::Column;
using dz::engine::Schema;
using dz::engine::SqlCursor;
using dz::engine::Table;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr std::int64_t kRows = 10'000;
constexpr std::chrono::duration<double> kThrottle{0.03};

std::int64_t firstInt(const SqlCursor& cursor) { return cursor.getInt64(0); }

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void BM_WatchedCountFreshResultAfterWrite(benchmark::State& state) {
  dz::testing::TempDir directory;
  auto logger = std::make_shared<dz::engine::DefaultLogger>(dz::engine::LogSeverity::fault,
                                                            dz::engine::DefaultLogger::Writers{});
  dz::engine::TestMainExecutor main;
  std::vector<double> writeToResult;
  std::vector<double> engineShare;
  {
    auto db = dz::engine::makeDatabase(
        Schema({Table("items", {Column::text("name"), Column::integer("qty")})}), "bench.sqlite",
        logger, {}, dz::platform::AppPaths(directory.path()));
    main.run(db->execute(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO items (id, name, qty) SELECT 'seed-' || i, 'tea', i FROM n",
        {kRows}));

    auto results = db->watch(main.executor(),
                             dz::engine::WatchOptions<std::int64_t>(
                                 "SELECT count(*) FROM items", &firstInt, {}, kThrottle));
    std::int64_t expected = kRows;
    if (main.run(results.next()) != std::vector<std::int64_t>{expected}) std::abort();
    auto previousResult = Clock::now();

    for (auto _ : state) {
      main.run(db->execute("INSERT INTO items (id, name, qty) VALUES (uuid(), 'tea', 1)"));
      const auto committed = Clock::now();
      ++expected;
      // Every run after the write sees it, so the next result is the fresh one.
      const auto result = main.run(results.next());
      const auto fresh = Clock::now();
      if (result != std::vector<std::int64_t>{expected}) {
        std::fprintf(stderr, "the watch did not deliver the fresh count\n");
        std::abort();
      }
      state.SetIterationTime(std::chrono::duration<double>(fresh - committed).count());
      writeToResult.push_back(Milliseconds(fresh - committed).count());
      engineShare.push_back(Milliseconds(fresh - previousResult).count() -
                            Milliseconds(kThrottle).count());
      previousResult = fresh;
    }
  }
  // Let the watch's task see that its stream and database are gone before the executor goes.
  main.run(dz::engine::sleep(std::chrono::milliseconds(100)));

  state.counters["throttle_ms"] = Milliseconds(kThrottle).count();
  state.counters["median_write_to_result_ms"] = median(writeToResult);
  state.counters["median_engine_share_ms"] = median(engineShare);
}

BENCHMARK(BM_WatchedCountFreshResultAfterWrite)
    ->UseManualTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
