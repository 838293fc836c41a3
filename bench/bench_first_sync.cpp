// The first full sync of a new database: the development server's seeded catalogue (a few
// thousand rows over the app's synced tables) streamed over loopback HTTP into a fresh database
// file through the sync client and the core, until the database reports its first complete
// sync. Against it, the baseline: the same rows, read from the same fixture, written into a
// fresh file with plain prepared INSERTs in one transaction, into tables of the same columns.
// Both time the whole job, opening the file included. The program ends with the ratio.
// The files go to the temporary directory: on a disk the commits' syncs weigh on both sides
// (the sync commits once per batch of lines); TMPDIR=/dev/shm leaves the processing alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "devserver/dev_server.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/backend_connector.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/database_factory.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/log/default_logger.h"
#include "engine/sync/sync_connect.h"
#include "platform/app_paths.h"
#include "store/local_schema.h"
#include "testing/temp_dir.h"

#include "ratio_reporter.h"

namespace {

using Clock = std::chrono::steady_clock;
using boost::asio::awaitable;

dz::devserver::DevServer& server() {
  static const auto instance = std::make_unique<dz::devserver::DevServer>();
  return *instance;
}

// The seeded rows by table, as the server loaded them.
const nlohmann::json& seededTables() {
  static const nlohmann::json tables = [] {
    std::ifstream file(dz::devserver::DevServerOptions::defaultSeedPath());
    return nlohmann::json::parse(file).at("tables");
  }();
  return tables;
}

class Connector final : public dz::engine::DarireruBackendConnector {
 public:
  awaitable<std::optional<dz::engine::DarireruCredentials>> fetchCredentials() override {
    co_return dz::engine::DarireruCredentials(server().baseUrl(), "token");
  }
};

std::shared_ptr<dz::engine::LoggerProtocol> quietLogger() {
  return std::make_shared<dz::engine::DefaultLogger>(dz::engine::LogSeverity::fault,
                                                     dz::engine::DefaultLogger::Writers{});
}

void BM_FirstFullSyncOverLoopback(benchmark::State& state) {
  dz::engine::TestMainExecutor main;
  auto connector = std::make_shared<Connector>();
  const auto logger = quietLogger();
  std::int64_t rows = 0;
  for (const auto& [table, tableRows] : seededTables().items()) rows += tableRows.size();
  for (auto _ : state) {
    dz::testing::TempDir directory;
    const auto start = Clock::now();
    auto db = std::dynamic_pointer_cast<dz::engine::DarireruDatabaseImpl>(
        dz::engine::makeDatabase(dz::store::buildSyncSchema(), "bench.sqlite", logger, {},
                                 dz::platform::AppPaths(directory.path())));
    main.run(dz::engine::connect(db, connector, dz::engine::ConnectOptions::Seconds(1),
                                 dz::engine::ConnectOptions::Seconds(0.05)));
    main.run(db->waitForFirstSync());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    main.run(db->disconnect());
    main.run(db->close(false));
  }
  state.SetItemsProcessed(state.iterations() * rows);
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
void writeWithPlainInserts(const std::string& path) {
  auto raw =
      dz::engine::RawSqliteConnection::open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  sqlite3* connection = raw.connection();
  execute(connection, "PRAGMA journal_mode = WAL");
  execute(connection, "BEGIN");
  for (const auto& [table, tableRows] : seededTables().items()) {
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

void BM_PlainPreparedInserts(benchmark::State& state) {
  std::int64_t rows = 0;
  for (const auto& [table, tableRows] : seededTables().items()) rows += tableRows.size();
  for (auto _ : state) {
    dz::testing::TempDir directory;
    const auto start = Clock::now();
    writeWithPlainInserts(directory.file("plain.sqlite").string());
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

BENCHMARK(BM_PlainPreparedInserts)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstFullSyncOverLoopback)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  dz::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.printRatio("first full sync over loopback / plain prepared inserts",
                      "BM_FirstFullSyncOverLoopback/iterations:5/manual_time", "sync",
                      "BM_PlainPreparedInserts/manual_time", "inserts");
  benchmark::Shutdown();
  return 0;
}
