// Cost of queueing local writes: 10,000 inserts in one transaction into a synced table (each
// queued in ks_crud by the core's triggers) against the same inserts into a local-only table of
// the same shape. Prints the ratio.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "sqlite_core/sync_core.h"
#include "testing/temp_dir.h"

#include "ratio_reporter.h"

namespace {

// Runs one insert loop against two tables, changing nothing but the table name, so the gap between
// the two figures is what a synced table adds. Each call of insertRows opens a fresh database in a
// temporary directory, installs the schema from schemaJson through the core's SQL functions and
// times whole transactions, commit included. Between passes it empties the table and the queue
// with the clock paused. main then has the two results printed as a ratio.
constexpr int kRows = 10'000;

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), error != nullptr ? error : "?");
    std::abort();
  }
}

// Two tables of the same shape, one synced and one local-only.
std::string schemaJson() {
  nlohmann::json tables = nlohmann::json::array();
  // The two entries differ only in name and local_only; a column added here goes to both tables,
  // which keeps the comparison like for like.
  for (const auto& [name, localOnly] : {std::pair{"synced_items", false}, {"local_items", true}}) {
    tables.push_back({{"name", name},
                      {"columns",
                       {{{"name", "order_id"}, {"type", "text"}},
                        {{"name", "product_id"}, {"type", "text"}},
                        {{"name", "quantity"}, {"type", "integer"}},
                        {{"name", "unit_price"}, {"type", "real"}},
                        {{"name", "note"}, {"type", "text"}}}},
                      {"indexes", nlohmann::json::array()},
                      {"local_only", localOnly}});
  }
  return nlohmann::json{{"tables", tables}, {"raw_tables", nlohmann::json::array()}}.dump();
}

void insertRows(benchmark::State& state, const char* table) {
  // Has to come before sqlite3_open: SQLite runs auto extensions while a connection opens, and no
  // later step loads the darireru_ functions used below.
  if (dz::core::registerAutoExtension() != SQLITE_OK) std::abort();
  dz::testing::TempDir dir;
  sqlite3* db = nullptr;
  if (sqlite3_open(dir.file("bench.sqlite").c_str(), &db) != SQLITE_OK) std::abort();
  // The engine sets up its write connection the same way.
  exec(db, "PRAGMA journal_mode = WAL");
  exec(db, "PRAGMA cache_size = -51200");
  exec(db, "SELECT darireru_init()");
  sqlite3_stmt* replace = nullptr;
  sqlite3_prepare_v2(db, "SELECT darireru_replace_schema(?)", -1, &replace, nullptr);
  const std::string schema = schemaJson();
  sqlite3_bind_text(replace, 1, schema.c_str(), -1, SQLITE_STATIC);
  // Selecting one function yields one row, so another result means the call failed. A failed
  // prepare ends here too, since stepping a null statement returns an error.
  if (sqlite3_step(replace) != SQLITE_ROW) std::abort();
  sqlite3_finalize(replace);
  sqlite3_stmt* insert = nullptr;
  const std::string sql =
      std::string("INSERT INTO ") + table +
      "(id, order_id, product_id, quantity, unit_price, note) VALUES (?, ?, ?, ?, ?, ?)";
  sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);

  for (auto _ : state) {
    exec(db, "BEGIN IMMEDIATE");
    for (int i = 0; i < kRows; ++i) {
      const std::string id = "0190a1b2-c3d4-7e5f-8a9b-" + std::to_string(100000000000 + i);
      // SQLite copies the id because the string dies at the end of this turn while the binding
      // outlives the reset. The literals below last as long as the program and need no copy.
      sqlite3_bind_text(insert, 1, id.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, "0190a1b2-c3d4-7e5f-8a9b-000000000001", -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, "0190a1b2-c3d4-7e5f-8a9b-000000000002", -1, SQLITE_STATIC);
      sqlite3_bind_int(insert, 4, i % 12 + 1);
      sqlite3_bind_double(insert, 5, 12.5 + i % 7);
      sqlite3_bind_text(insert, 6, "\xd8\xa8\xd8\xaf\xd9\x88\xd9\x86", -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    exec(db, "COMMIT");

    state.PauseTiming();
    // Every pass inserts the same ids, so the rows must go before the next one. The switch keeps
    // these deletes out of the queue, and clearing ks_crud stops it from growing from pass to
    // pass.
    exec(db, std::string("BEGIN IMMEDIATE; SELECT darireru_queue_writes(0); DELETE FROM ") + table +
                 "; DELETE FROM ks_crud; COMMIT");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

void BM_InsertSynced(benchmark::State& state) { insertRows(state, "synced_items"); }
void BM_InsertLocalOnly(benchmark::State& state) { insertRows(state, "local_items"); }

BENCHMARK(BM_InsertLocalOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InsertSynced)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return dz::bench::runBenchmarks(argc, argv, [](const dz::bench::RatioReporter& reporter) {
    // The names are those BENCHMARK registers the functions under, so renaming a function means
    // changing its name here as well.
    reporter.printRatio(
        "queued insert into a synced table / insert into a local-only table (aim: <= 2)",
        "BM_InsertSynced", "synced", "BM_InsertLocalOnly", "local-only");
  });
}
