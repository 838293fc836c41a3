// Cost of downloading through the sync line protocol: a checkpoint of 50,000 PUT rows fed to
// darireru_control('line_text', ...) (start, the checkpoint, 100 data lines of 500 ops, the
// completion that applies them) against plain prepared inserts of the same rows, in one
// transaction, into a table of the same shape without triggers. Prints the ratio. For reference,
// it also times the same inserts into the synced table under the no-queue switch, which is what
// the download's own writes cost before any protocol work.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "sqlite_core/sync_core.h"
#include "testing/temp_dir.h"

namespace {

constexpr int kRows = 50'000;
constexpr int kOpsPerLine = 500;

struct Row {
  std::string id;
  std::string name;
  std::string sku;
  double price;
  double cost;
  std::int64_t stock;
  std::int64_t active;
  std::string unit;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> all = [] {
    std::vector<Row> result;
    result.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      result.push_back({"0190a1b2-c3d4-7e5f-8a9b-" + std::to_string(100000000000 + i),
                        "\xd9\x85\xd8\xa7\xd8\xa1 \xd9\x85\xd8\xb9\xd8\xaf\xd9\x86\xd9\x8a " +
                            std::to_string(i),
                        "SKU-" + std::to_string(i), 12.5 + i % 7, 9.25 + i % 5, i % 300, i % 2,
                        "\xd8\xb9\xd9\x84\xd8\xa8\xd8\xa9"});
    }
    return result;
  }();
  return all;
}

const char* const kColumns[] = {"name", "sku", "price", "cost", "stock", "active", "unit"};

void exec(sqlite3* db, const std::string& sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql.c_str(), error != nullptr ? error : "?");
    std::abort();
  }
}

// A database set up like the engine's write connection, with the synced table "products" and
// the plain table "plain_products" of the same shape.
sqlite3* openDatabase(const dz::testing::TempDir& dir) {
  if (dz::core::registerAutoExtension() != SQLITE_OK) std::abort();
  sqlite3* db = nullptr;
  if (sqlite3_open(dir.file("bench.sqlite").c_str(), &db) != SQLITE_OK) std::abort();
  exec(db, "PRAGMA journal_mode = WAL");
  exec(db, "PRAGMA cache_size = -51200");
  exec(db, "SELECT darireru_init()");
  nlohmann::json columns = nlohmann::json::array();
  std::string plain = "CREATE TABLE plain_products(id TEXT PRIMARY KEY NOT NULL";
  for (const char* column : kColumns) {
    const bool number = std::string(column) == "price" || std::string(column) == "cost";
    const bool integer = std::string(column) == "stock" || std::string(column) == "active";
    const char* type = number ? "real" : integer ? "integer" : "text";
    columns.push_back({{"name", column}, {"type", type}});
    plain += std::string(", ") + column + " " + type;
  }
  exec(db, plain + ")");
  const std::string schema =
      nlohmann::json{{"tables", {{{"name", "products"}, {"columns", columns}, {"indexes", nlohmann::json::array()}}}},
                     {"raw_tables", nlohmann::json::array()}}
          .dump();
  sqlite3_stmt* replace = nullptr;
  sqlite3_prepare_v2(db, "SELECT darireru_replace_schema(?)", -1, &replace, nullptr);
  sqlite3_bind_text(replace, 1, schema.c_str(), -1, SQLITE_STATIC);
  if (sqlite3_step(replace) != SQLITE_ROW) std::abort();
  sqlite3_finalize(replace);
  return db;
}

// The lines of one download, as the sync service sends them.
std::vector<std::string> downloadLines() {
  std::vector<std::string> lines;
  const std::string last = std::to_string(kRows);
  lines.push_back(nlohmann::json{{"checkpoint",
                                  {{"last_op_id", last},
                                   {"buckets", {{{"bucket", "catalogue"}, {"count", kRows}}}}}}}
                      .dump());
  for (int first = 0; first < kRows; first += kOpsPerLine) {
    nlohmann::json ops = nlohmann::json::array();
    for (int i = first; i < first + kOpsPerLine && i < kRows; ++i) {
      const Row& row = rows()[i];
      ops.push_back({{"op_id", std::to_string(i + 1)},
                     {"op", "PUT"},
                     {"type", "products"},
                     {"id", row.id},
                     {"data",
                      {{"name", row.name}, {"sku", row.sku}, {"price", row.price}, {"cost", row.cost},
                       {"stock", row.stock}, {"active", row.active}, {"unit", row.unit}}}});
    }
    lines.push_back(nlohmann::json{{"data", {{"bucket", "catalogue"}, {"ops", ops}}}}.dump());
  }
  lines.push_back(nlohmann::json{{"checkpoint_complete", {{"last_op_id", last}}}}.dump());
  return lines;
}

double syncMillis = 0;
double plainMillis = 0;
double syncedTableMillis = 0;

double millisSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void control(sqlite3* db, sqlite3_stmt* statement, const char* op, const std::string* payload) {
  sqlite3_bind_text(statement, 1, op, -1, SQLITE_STATIC);
  if (payload != nullptr) {
    sqlite3_bind_text(statement, 2, payload->data(), static_cast<int>(payload->size()), SQLITE_STATIC);
  } else {
    sqlite3_bind_null(statement, 2);
  }
  if (sqlite3_step(statement) != SQLITE_ROW) {
    std::fprintf(stderr, "darireru_control(%s): %s\n", op, sqlite3_errmsg(db));
    std::abort();
  }
  sqlite3_reset(statement);
}

void BM_DownloadThroughLineProtocol(benchmark::State& state) {
  dz::testing::TempDir dir;
  sqlite3* db = openDatabase(dir);
  const std::vector<std::string> lines = downloadLines();
  const std::string start = R"({"parameters":{},"include_defaults":true,"active_streams":[],"app_metadata":{}})";
  const std::string established = "established";
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT darireru_control(?, ?)", -1, &statement, nullptr);
  double total = 0;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    control(db, statement, "start", &start);
    control(db, statement, "connection", &established);
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) control(db, statement, "line_text", &lines[i]);
    const double received = millisSince(began);
    control(db, statement, "line_text", &lines.back());
    total += millisSince(began);
    if (std::getenv("BENCH_PHASES") != nullptr) {
      std::fprintf(stderr, "receive %.1f ms, apply %.1f ms\n", received, millisSince(began) - received);
    }

    state.PauseTiming();
    exec(db, "SELECT darireru_clear(0)");
    state.ResumeTiming();
  }
  syncMillis = total / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

void preparedInserts(benchmark::State& state, const std::string& table, double& millis) {
  dz::testing::TempDir dir;
  sqlite3* db = openDatabase(dir);
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     ("INSERT INTO " + table +
                      "(id, name, sku, price, cost, stock, active, unit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                         .c_str(),
                     -1, &insert, nullptr);
  const bool synced = table == "products";
  double total = 0;
  for (auto _ : state) {
    const auto began = std::chrono::steady_clock::now();
    exec(db, synced ? "BEGIN IMMEDIATE; SELECT darireru_queue_writes(0)" : "BEGIN IMMEDIATE");
    for (const Row& row : rows()) {
      sqlite3_bind_text(insert, 1, row.id.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 2, row.name.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_text(insert, 3, row.sku.c_str(), -1, SQLITE_STATIC);
      sqlite3_bind_double(insert, 4, row.price);
      sqlite3_bind_double(insert, 5, row.cost);
      sqlite3_bind_int64(insert, 6, row.stock);
      sqlite3_bind_int64(insert, 7, row.active);
      sqlite3_bind_text(insert, 8, row.unit.c_str(), -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
    }
    exec(db, "COMMIT");
    total += millisSince(began);

    state.PauseTiming();
    exec(db, "BEGIN IMMEDIATE; SELECT darireru_queue_writes(0); DELETE FROM " + table + "; COMMIT");
    state.ResumeTiming();
  }
  millis = total / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRows);
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

void BM_PlainPreparedInserts(benchmark::State& state) {
  preparedInserts(state, "plain_products", plainMillis);
}
void BM_PreparedInsertsIntoSyncedTable(benchmark::State& state) {
  preparedInserts(state, "products", syncedTableMillis);
}

BENCHMARK(BM_PlainPreparedInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparedInsertsIntoSyncedTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DownloadThroughLineProtocol)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (plainMillis > 0 && syncMillis > 0) {
    std::printf("Download of %d rows through the line protocol: %.1f ms; plain inserts: %.1f ms; "
                "ratio %.2fx (aim: <= 2x)\n",
                kRows, syncMillis, plainMillis, syncMillis / plainMillis);
  }
  if (plainMillis > 0 && syncedTableMillis > 0) {
    std::printf("Reference: the same inserts into the synced table, not queued: %.1f ms (%.2fx)\n",
                syncedTableMillis, syncedTableMillis / plainMillis);
  }
  return 0;
}
