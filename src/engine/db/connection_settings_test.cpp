// What every connection of a database is set up with, and what a schema replacement does to the
// read connections: the page cache of each connection, and every reader made to reload the
// schema while the replacement holds it, the first failure ending the replacement.
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string_view>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/db/connection_pool.h"
#include "engine/db/database_location.h"
#include "engine/db/native_connection_lease.h"
#include "engine/db/testing/database_test_support.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;
using testing_support::itemsSchemaWith;
using ::testing::HasSubstr;

constexpr std::string_view kSchemaReload = "pragma table_info('sqlite_master')";

// Watches the SQLite connections opened while it exists (SQLite runs every automatic extension
// once per new connection): counts the schema reloads each read-only connection runs, and while
// `failReloads` is set interrupts every reload as it starts.
class SchemaReloadWatch {
 public:
  SchemaReloadWatch() {
    {
      std::lock_guard guard(state().lock);
      state().reloads.clear();
      state().attempts = 0;
      state().failReloads = false;
      state().interrupting.clear();
    }
    sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&watch));
  }
  ~SchemaReloadWatch() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&watch)); }
  SchemaReloadWatch(const SchemaReloadWatch&) = delete;
  SchemaReloadWatch& operator=(const SchemaReloadWatch&) = delete;

  // The completed reloads of each reader, forgotten afterwards.
  std::map<sqlite3*, int> takeReloads() {
    std::lock_guard guard(state().lock);
    return std::exchange(state().reloads, {});
  }
  // The reloads started on readers, completed or not, forgotten afterwards.
  int takeAttempts() {
    std::lock_guard guard(state().lock);
    return std::exchange(state().attempts, 0);
  }
  void setFailReloads(bool fail) {
    std::lock_guard guard(state().lock);
    state().failReloads = fail;
  }

 private:
  struct State {
    std::mutex lock;
    std::map<sqlite3*, int> reloads;
    int attempts = 0;
    bool failReloads = false;
    std::set<sqlite3*> interrupting;
  };
  static State& state() {
    static State value;
    return value;
  }
  static int watch(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_trace_v2(db, SQLITE_TRACE_STMT, &traced, nullptr);
    sqlite3_progress_handler(db, 1, &progress, db);
    return SQLITE_OK;
  }
  // Runs as a statement starts, before its first instruction.
  static int traced(unsigned, void*, void* statement, void* sql) {
    sqlite3* db = sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement));
    if (std::string_view(static_cast<const char*>(sql)) != kSchemaReload ||
        sqlite3_db_readonly(db, "main") != 1) {
      return 0;
    }
    std::lock_guard guard(state().lock);
    ++state().attempts;
    if (state().failReloads) {
      state().interrupting.insert(db);
    } else {
      ++state().reloads[db];
    }
    return 0;
  }
  static int progress(void* db) {
    std::lock_guard guard(state().lock);
    return state().interrupting.erase(static_cast<sqlite3*>(db)) > 0 ? 1 : 0;
  }
};

class PartSettings : public DatabaseTest {};

TEST_F(PartSettings, EveryConnectionHasA50MiBPageCache) {
  AsyncConnectionPool pool(DatabaseLocation::inDefaultDirectory("pool.sqlite", files.paths()), {},
                           logger);
  std::vector<std::int64_t> cacheSizes;
  run(pool.withAllConnections([&](const NativeConnectionLease& writer,
                                  const std::vector<NativeConnectionLease>& readers) {
    auto cacheSize = [](const NativeConnectionLease& lease) {
      return lease
          .query("pragma cache_size", {},
                 [](NativeStatementIterator& rows) {
                   return rows.nextMapped([](const SqlCursor& cursor) { return cursor.getInt64(0); });
                 })
          .value_or(0);
    };
    cacheSizes.push_back(cacheSize(writer));
    for (const auto& reader : readers) cacheSizes.push_back(cacheSize(reader));
  }));
  // Negative: KiB, 50 MiB for the writer and each of the four readers.
  EXPECT_EQ(cacheSizes, std::vector<std::int64_t>(5, -51200));
  run(pool.close());
}

TEST_F(PartSettings, ASchemaReplacementMakesEveryReaderReloadAndStopsAtTheFirstFailure) {
  SchemaReloadWatch watch;
  auto db = open("app.sqlite");

  // The initialisation installs the schema: each of the four readers reloads it once.
  EXPECT_EQ(run(countRows(db, "items")), 0);
  auto reloads = watch.takeReloads();
  EXPECT_EQ(reloads.size(), 4u);
  for (const auto& [reader, count] : reloads) EXPECT_EQ(count, 1);

  // So does every later replacement, on the same four readers.
  run(db->updateSchema(itemsSchemaWith("extras")));
  auto again = watch.takeReloads();
  EXPECT_EQ(again.size(), 4u);
  for (const auto& [reader, count] : again) EXPECT_TRUE(reloads.contains(reader));
  watch.takeAttempts();

  // A reader's failed reload ends the replacement with its error; no other reader is tried.
  // The writer has the new schema by then, so it stays the stored one.
  watch.setFailReloads(true);
  EXPECT_THAT(errorOf(db->updateSchema(itemsSchemaWith("more"))), HasSubstr("interrupted"));
  EXPECT_EQ(watch.takeAttempts(), 1);
  EXPECT_EQ(db->schema(), itemsSchemaWith("more"));

  watch.setFailReloads(false);
  run(db->execute("INSERT INTO more (id, label) VALUES ('m1', 'new')"));
  // Every reader, the one whose reload failed included, reads the new table.
  for (int read = 0; read < 4; ++read) EXPECT_EQ(run(countRows(db, "more")), 1);
}

}  // namespace
}  // namespace dz::engine
