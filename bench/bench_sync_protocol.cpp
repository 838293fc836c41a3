// Cost of downloading through the sync line protocol: a checkpoint of 50,000 PUT rows fed to
// darireru_control('line_text', ...) (start, the checkpoint, 100 data lines of 500 ops, the
// completion that applies them) against plain prepared inserts of the same rows, in one
// transaction, into a table of the same shape without triggers. Prints the ratio. Before it
// ends, it checks that the download wrote exactly the rows the plain inserts write. For reference,
// it also times the same inserts into the synced table under the no-queue switch, which is what
// the download's own writes cost before any protocol work.
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "sqlite_core/sync_core.h"
#include "testing/temp_dir.h"

namespace {

// Writes the same rows in three ways, each in its own temporary database from openDatabase, and
// compares the average cost of a pass. The download feeds prepared lines through control; the two
// insert benchmarks share preparedInserts and differ in the table and in the no-queue switch. Each
// one sums its timed parts with a Stopwatch and leaves the average in a file-level Timing, which
// main reads once the benchmarks are over. The download also ends with checkSameRows, which aborts
// the program before any ratio is printed if the two tables differ.
constexpr int kRows = 50'000;
constexpr int kOpsPerLine = 500;

// The fields after id follow the order of kColumns. A new field also needs a value in rows(), a
// type in openDatabase, an entry in downloadLines, a placeholder and a bind for the inserts, and a
// place in the column list of checkSameRows, or the comparison would miss it.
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

// Built once and never changed afterwards, which is what lets insertRows bind pointers into these
// strings without a copy.
const std::vector<Row>& rows() {
  static const std::vector<Row> all = [] {
    std::vector<Row> result;
    result.reserve(kRows);
    for (int i = 0; i < kRows; ++i) {
      // Row 8, for example, gets price 13.5, cost 12.25, stock 8 and active 0. The prices and
      // costs are multiples of a quarter, so a double holds them exactly.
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

// The text may hold several statements separated by semicolons, as the calls below do; rows they
// return are dropped.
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
  // One loop builds both the schema entry and the CREATE TABLE text, so the two tables can't drift
  // apart. A column named in neither test below becomes text.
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
    // The second bound serves a row count that is no multiple of kOpsPerLine: 50,200 rows would
    // end with a line of 200 ops. Op ids start at 1, so the last row's id equals the last_op_id
    // that the checkpoint and its completion both carry.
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


// Wall and process CPU time of the timed parts; the CPU figure is the steadier one on a busy
// machine.
struct Timing {
  double wall = 0;
  double cpu = 0;
};

// Each start and stopInto pair adds to the given Timing, so the untimed work between two pairs
// stays out of the sum.
class Stopwatch {
 public:
  void start() {
    wall_ = std::chrono::steady_clock::now();
    cpu_ = std::clock();
  }
  void stopInto(Timing& timing) const {
    timing.wall += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall_).count();
    // Clock ticks become milliseconds: at 1,000,000 ticks a second, 2,500 ticks are 2.5 ms.
    timing.cpu += 1000.0 * static_cast<double>(std::clock() - cpu_) / CLOCKS_PER_SEC;
  }

 private:
  std::chrono::steady_clock::time_point wall_;
  std::clock_t cpu_ = 0;
};

Timing average(Timing total, benchmark::IterationCount iterations) {
  return {total.wall / static_cast<double>(iterations), total.cpu / static_cast<double>(iterations)};
}

// These are assigned, not added to: the library may call a benchmark function several times while
// it looks for an iteration count, and the last call's average is the one that stays.
Timing syncTime;
Timing plainTime;
Timing syncedTableTime;

// The payload is bound without a copy, so it must stay alive and unchanged through the step. The
// row the function returns is not read; its arrival is the sign of success, and anything else ends
// the program.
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

sqlite3_stmt* prepareInsert(sqlite3* db, const std::string& table) {
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(db,
                     ("INSERT INTO " + table +
                      "(id, name, sku, price, cost, stock, active, unit) VALUES (?, ?, ?, ?, ?, ?, ?, ?)")
                         .c_str(),
                     -1, &insert, nullptr);
  return insert;
}

// Runs `insert` for every row.
void insertRows(sqlite3_stmt* insert) {
  // The caller opens the transaction; without one, SQLite would commit every row on its own. The
  // bind numbers follow the column list in prepareInsert.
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
}

// Fills plain_products with the same rows through plain inserts and aborts unless both tables
// hold the same rows, REALs to the bit and every value of the same type.
void checkSameRows(sqlite3* db) {
  exec(db, "DELETE FROM plain_products");
  sqlite3_stmt* insert = prepareInsert(db, "plain_products");
  exec(db, "BEGIN IMMEDIATE");
  insertRows(insert);
  exec(db, "COMMIT");
  sqlite3_finalize(insert);
  // quote() keeps every value's type; 17 significant digits keep every bit of a REAL.
  const std::string columns =
      "id, quote(name), quote(sku), typeof(price), printf('%!.17g', price), typeof(cost), "
      "printf('%!.17g', cost), quote(stock), quote(active), quote(unit)";
  // EXCEPT looks one way only. A row missing from products counts 0 in the first pass and 1 in the
  // second, so both directions are needed.
  for (const auto& [from, to] : {std::pair{"products", "plain_products"},
                                 std::pair{"plain_products", "products"}}) {
    sqlite3_stmt* differing = nullptr;
    const std::string sql = "SELECT count(*) FROM (SELECT " + columns + " FROM " + from +
                            " EXCEPT SELECT " + columns + " FROM " + to + ")";
    sqlite3_prepare_v2(db, sql.c_str(), -1, &differing, nullptr);
    if (sqlite3_step(differing) != SQLITE_ROW || sqlite3_column_int64(differing, 0) != 0) {
      std::fprintf(stderr, "the downloaded rows differ from the plain inserts (%s not in %s)\n", from, to);
      std::abort();
    }
    sqlite3_finalize(differing);
  }
  exec(db, "DELETE FROM plain_products");
}

void BM_DownloadThroughLineProtocol(benchmark::State& state) {
  dz::testing::TempDir dir;
  sqlite3* db = openDatabase(dir);
  // Built ahead of the loop, so producing the JSON is not charged to the download.
  const std::vector<std::string> lines = downloadLines();
  const std::string start = R"({"parameters":{},"include_defaults":true,"active_streams":[],"app_metadata":{}})";
  const std::string established = "established";
  sqlite3_stmt* statement = nullptr;
  sqlite3_prepare_v2(db, "SELECT darireru_control(?, ?)", -1, &statement, nullptr);
  Timing total;
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    control(db, statement, "start", &start);
    control(db, statement, "connection", &established);
    for (const std::string& line : lines) control(db, statement, "line_text", &line);
    // Stopped before PauseTiming, so neither the library's pause nor the clearing enters the
    // printed figures.
    watch.stopInto(total);

    state.PauseTiming();
    exec(db, "SELECT darireru_clear(0)");
    state.ResumeTiming();
  }
  syncTime = average(total, state.iterations());
  state.SetItemsProcessed(state.iterations() * kRows);

  // Once more, untimed, for the check.
  control(db, statement, "start", &start);
  control(db, statement, "connection", &established);
  for (const std::string& line : lines) control(db, statement, "line_text", &line);
  // The loop clears the data after its last pass too, so there would be nothing to compare without
  // the extra download above.
  checkSameRows(db);
  sqlite3_finalize(statement);
  sqlite3_close(db);
}

void preparedInserts(benchmark::State& state, const std::string& table, Timing& timing) {
  dz::testing::TempDir dir;
  sqlite3* db = openDatabase(dir);
  sqlite3_stmt* insert = prepareInsert(db, table);
  const bool synced = table == "products";
  Timing total;
  Stopwatch watch;
  for (auto _ : state) {
    watch.start();
    // The synced table needs the switch, or its triggers would add the cost of queueing; the plain
    // table has no triggers. Opening and committing the transaction are timed for both.
    exec(db, synced ? "BEGIN IMMEDIATE; SELECT darireru_queue_writes(0)" : "BEGIN IMMEDIATE");
    insertRows(insert);
    exec(db, "COMMIT");
    watch.stopInto(total);

    state.PauseTiming();
    // Each pass inserts the same ids, and the primary key of plain_products would refuse them a
    // second time, which makes insertRows abort. For products, the switch keeps the deletes from
    // being queued.
    exec(db, "BEGIN IMMEDIATE; SELECT darireru_queue_writes(0); DELETE FROM " + table + "; COMMIT");
    state.ResumeTiming();
  }
  timing = average(total, state.iterations());
  state.SetItemsProcessed(state.iterations() * kRows);
  // Finalized first, because sqlite3_close refuses to close a connection that still has
  // statements.
  sqlite3_finalize(insert);
  sqlite3_close(db);
}

void BM_PlainPreparedInserts(benchmark::State& state) {
  preparedInserts(state, "plain_products", plainTime);
}
void BM_PreparedInsertsIntoSyncedTable(benchmark::State& state) {
  preparedInserts(state, "products", syncedTableTime);
}

BENCHMARK(BM_PlainPreparedInserts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreparedInsertsIntoSyncedTable)->Unit(benchmark::kMillisecond);
// The longer minimum time gives the average more passes to rest on.
BENCHMARK(BM_DownloadThroughLineProtocol)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // A benchmark left out by a filter leaves its Timing at zero; the test avoids dividing by it. A
  // download of 300 ms against inserts of 200 ms prints as 1.50x.
  if (plainTime.cpu > 0 && syncTime.cpu > 0) {
    std::printf("Download of %d rows through the line protocol: %.1f ms wall, %.1f ms CPU; plain "
                "inserts: %.1f ms wall, %.1f ms CPU; ratio %.2fx wall, %.2fx CPU (aim: <= 1.5x)\n",
                kRows, syncTime.wall, syncTime.cpu, plainTime.wall, plainTime.cpu,
                syncTime.wall / plainTime.wall, syncTime.cpu / plainTime.cpu);
  }
  if (plainTime.cpu > 0 && syncedTableTime.cpu > 0) {
    std::printf("Reference: the same inserts into the synced table, not queued: %.1f ms wall "
                "(%.2fx), %.1f ms CPU (%.2fx)\n",
                syncedTableTime.wall, syncedTableTime.wall / plainTime.wall, syncedTableTime.cpu,
                syncedTableTime.cpu / plainTime.cpu);
  }
  // The aim is only printed: a ratio above it still exits with 0.
  return 0;
}
