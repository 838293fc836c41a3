/*
 * Runs the database object against real SQLite files in the fixture's directory: opening on first
 * use, initialisation and its retry, schema replacement, offline status, clearing, closing and
 * file deletion, and at the end the waits for a first sync. Several tests plant or drop a view
 * through a second, direct connection, so that the core's start or the schema's installation fails
 * at a chosen moment. The startup log line doubles as a counter of initialisation attempts. Sync
 * progress is imitated by inserting rows into ks_sync_status and asking the database to read its
 * offline status again.
 */
#include "engine/db/darireru_database_impl.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/async/task_handle.h"
#include "engine/db/testing/database_test_support.h"
#include "sqlite_core/sync_core.h"

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;
using testing_support::DirectConnection;
using testing_support::itemsSchema;
using testing_support::itemsSchemaWith;
using testing_support::kClosedMessage;
using ::testing::HasSubstr;

namespace fs = std::filesystem;

class DarireruDatabaseTest : public DatabaseTest {
 protected:
  // Filters the captured log by tag. The line is written before the core starts, so an attempt
  // that fails later still counts.
  std::vector<CapturedLogEntry> startupLines() {
    return testing_support::tagged(*log, "DarireruDatabase");
  }

  // Inserts one synced and one local-only row; the synced one is queued for upload.
  void addRows(const std::shared_ptr<DarireruDatabaseImpl>& db) {
    // The uuid() ids are fresh on each call, so a test may add rows to the same database
    // repeatedly without a key conflict.
    run(db->execute("INSERT INTO items (id, name, qty) VALUES (uuid(), 'tea', 3)"));
    run(db->execute("INSERT INTO notes (id, body) VALUES (uuid(), 'call back')"));
  }
};

TEST_F(DarireruDatabaseTest, OpensNothingUntilTheFirstQueryWhichLogsTheStartupLineOnce) {
  auto db = open("app.sqlite");
  EXPECT_FALSE(fs::exists(files.databaseFile("app.sqlite")));
  EXPECT_TRUE(startupLines().empty());

  // The count is the first operation, so it creates the file, initialises the database and finds
  // the schema's empty table.
  EXPECT_EQ(run(countRows(db, "items")), 0);
  EXPECT_TRUE(fs::exists(files.databaseFile("app.sqlite")));
  auto lines = startupLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].severity, LogSeverity::debug);
  EXPECT_EQ(lines[0].message, "Opened connection. SQLite version " +
                                  std::string(sqlite3_libversion()) +
                                  ", Darireru SQLite core extension " +
                                  std::string(core::kCoreVersion));

  // Both calls find the initialisation done: the version comes back without a second startup line.
  EXPECT_EQ(run(countRows(db, "items")), 0);
  EXPECT_EQ(run(db->getCoreVersion()), core::kCoreVersion);
  EXPECT_EQ(startupLines().size(), 1u);
}

TEST_F(DarireruDatabaseTest, ConcurrentFirstOperationsShareOneInitialisation) {
  auto db = open("app.sqlite");
  run([&]() -> boost::asio::awaitable<void> {
    // All four tasks are spawned before the first is joined, so later queries can arrive while the
    // first is still initialising. A single startup line then proves that they shared the work.
    std::vector<TaskHandle<std::int64_t>> queries;
    for (int i = 0; i < 4; ++i) {
      queries.push_back(spawnTask(main.executor(), countRows(db, "items")));
    }
    for (auto& query : queries) EXPECT_EQ(co_await query.join(), 0);
  }());
  EXPECT_EQ(startupLines().size(), 1u);
}

TEST_F(DarireruDatabaseTest, FailedInitialisationIsRetriedByTheNextOperation) {
  // A view where the core keeps a table of its own makes "SELECT darireru_init()" fail.
  const auto file = files.databaseFile("app.sqlite");
  // SQLite creates a missing file but not a missing directory, and the database has not been
  // opened yet to prepare one.
  fs::create_directories(file.parent_path());
  DirectConnection(file).exec("CREATE VIEW ks_buckets AS SELECT '$local' AS name, 0 AS target_op");

  auto db = open("app.sqlite");
  EXPECT_THAT(errorOf(countRows(db, "items")), HasSubstr("ks_buckets"));
  // The second operation starts a new attempt instead of waiting on, or being blocked by, the
  // first failure.
  EXPECT_THAT(errorOf(db->getCoreVersion()), HasSubstr("ks_buckets"));

  DirectConnection(file).exec("DROP VIEW ks_buckets");
  // With the view gone the third attempt succeeds, and the version query after it reuses the
  // result. Four operations therefore leave three startup lines: two failures and one success.
  EXPECT_EQ(run(countRows(db, "items")), 0);
  EXPECT_EQ(run(db->getCoreVersion()), core::kCoreVersion);
  // Every attempt ran the whole sequence again, from the version queries on.
  EXPECT_EQ(startupLines().size(), 3u);
}

TEST_F(DarireruDatabaseTest, InitialisationInstallsTheSchemaAndReadsTheOfflineStatus) {
  {
    auto first = open("app.sqlite");
    // The row outlives this instance in the file, so the next instance can only learn of it by
    // reading the status during its own initialisation.
    run(first->execute("INSERT INTO ks_sync_status (priority, last_synced_at) VALUES (?, ?)",
                       {std::int64_t{2147483647}, std::int64_t{1000}}));
    run(first->close());
  }
  auto db = open("app.sqlite");
  // Opening reads nothing, so the status is still empty here although the file already records a
  // sync.
  EXPECT_FALSE(db->currentStatus()->hasSynced());

  // The first insert triggers the initialisation, which loads the stored time: last_synced_at 1000
  // becomes 1000 seconds after the epoch.
  addRows(db);
  EXPECT_EQ(db->currentStatus()->lastSyncedAt(), std::chrono::sys_seconds(std::chrono::seconds(1000)));
  // The synced table queues its writes; the local-only one does not.
  EXPECT_EQ(run(countRows(db, "ks_crud")), 1);
}

TEST_F(DarireruDatabaseTest, ResolvingTheOfflineStatusWaitsForTheSyncClientToStop) {
  auto db = open("app.sqlite");
  // Initialisation reads the offline status before this insert runs, so the new row is not yet in
  // the status.
  run(db->execute("INSERT INTO ks_sync_status (priority, last_synced_at) VALUES (2147483647, 60)"));
  auto sync = startFakeSync(*db);

  // With a sync running the call succeeds but leaves the status alone, so the stored row stays
  // unseen.
  run(db->resolveOfflineSyncStatus());
  EXPECT_FALSE(db->currentStatus()->hasSynced());

  run(db->disconnect());
  EXPECT_TRUE(sync.isCancelled());
  // After the disconnect no sync is active on the file, and the same call now picks up the row.
  run(db->resolveOfflineSyncStatus());
  EXPECT_TRUE(db->currentStatus()->hasSynced());
}

TEST_F(DarireruDatabaseTest, UpdatedSchemaReachesTheWriterAndEveryReader) {
  auto db = open("app.sqlite");
  // Initialises with the old schema first, so the update has to replace one that is already
  // installed.
  EXPECT_EQ(run(countRows(db, "items")), 0);

  run(db->updateSchema(itemsSchemaWith("extras")));
  EXPECT_EQ(db->schema(), itemsSchemaWith("extras"));
  run(db->execute("INSERT INTO extras (id, label) VALUES ('e1', 'new')"));
  // Free readers are handed out in turn, so these reads use all four of them.
  for (int read = 0; read < 4; ++read) EXPECT_EQ(run(countRows(db, "extras")), 1);
}

TEST_F(DarireruDatabaseTest, SchemaUpdateIsRefusedWhileASyncClientRuns) {
  auto db = open("app.sqlite");
  // The sync keeps running although its handle is dropped; the refusal below depends on that.
  startFakeSync(*db);

  EXPECT_EQ(errorOf(db->updateSchema(itemsSchemaWith("extras"))),
            "Cannot update schema while connected");
  // A refusal must change neither the remembered schema nor the tables in the file, which the next
  // query checks.
  EXPECT_EQ(db->schema(), itemsSchema());
  EXPECT_THAT(errorOf(countRows(db, "extras")), HasSubstr("no such table: extras"));

  // Disconnecting is enough to lift the refusal; the database need not be reopened.
  run(db->disconnect());
  run(db->updateSchema(itemsSchemaWith("extras")));
  EXPECT_EQ(run(countRows(db, "extras")), 0);
}

TEST_F(DarireruDatabaseTest, FailedSchemaReplacementKeepsThePreviousSchema) {
  struct Case {
    const char* name;
    Schema schema;
    const char* error;
  };
  const std::vector<Case> cases{
      // The core rejects a table whose name a view already holds.
      {"rejected by the core", itemsSchemaWith("taken"), "taken"},
      // A table name that is not UTF-8 cannot be written as JSON.
      {"not serializable", itemsSchemaWith("bad\xff"), "Could not serialize schema"},
  };
  auto db = open("app.sqlite");
  // This statement initialises the database with the valid schema first, so only the later updates
  // meet the view.
  run(db->execute("CREATE VIEW taken AS SELECT 1 AS id"));

  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_THAT(errorOf(db->updateSchema(c.schema)), HasSubstr(c.error));
    // The remembered schema must stay the old one, as it is what the database installs.
    EXPECT_EQ(db->schema(), itemsSchema());
    // Writing to both old tables shows that they remain usable after each failure, not merely that
    // the schema value was kept.
    addRows(db);
  }
}

TEST_F(DarireruDatabaseTest, ClosedDatabaseRefusesEveryOperationButDisconnect) {
  auto db = open("app.sqlite");
  EXPECT_EQ(run(countRows(db, "items")), 0);
  run(db->close());

  // Functions rather than ready awaitables, so each operation is created and run in its own turn.
  const std::vector<std::pair<const char*, std::function<boost::asio::awaitable<void>()>>>
      operations{
          {"getAll", [&]() -> boost::asio::awaitable<void> {
             co_await db->getAll("SELECT * FROM items", [](const SqlCursor&) { return 0; });
           }},
          {"execute", [&]() -> boost::asio::awaitable<void> {
             co_await db->execute("DELETE FROM items");
           }},
          {"getCoreVersion", [&]() -> boost::asio::awaitable<void> {
             co_await db->getCoreVersion();
           }},
          {"updateSchema", [&] { return db->updateSchema(itemsSchema()); }},
          {"disconnectAndClear", [&] { return db->disconnectAndClear(true, false); }},
          {"resolveOfflineSyncStatus", [&] { return db->resolveOfflineSyncStatus(); }},
          {"close", [&] { return db->close(); }},
          {"close deleting", [&] { return db->close(true); }},
      };
  for (const auto& [name, operation] : operations) {
    SCOPED_TRACE(name);
    EXPECT_EQ(errorOf(operation()), kClosedMessage);
  }
  // Disconnecting is the one call allowed after closing, so cleanup code may call it in either
  // order.
  EXPECT_NO_THROW(run(db->disconnect()));
  // The refused close(true) above must not delete the file of a database that was already closed.
  EXPECT_TRUE(fs::exists(files.databaseFile("app.sqlite")));
}

TEST_F(DarireruDatabaseTest, ClearAndCloseWorkWhileInitialisationKeepsFailing) {
  const auto file = files.databaseFile("app.sqlite");
  {
    auto first = open("app.sqlite");
    // Leaves one row in each table and one queued upload, so the zero counts below prove that
    // something was cleared.
    addRows(first);
    run(first->close());
  }
  // The next schema declares a table whose name a view holds, so installing it always fails.
  DirectConnection(file).exec("CREATE VIEW blocker AS SELECT 1 AS id");
  // The core itself starts normally here; the attempt fails at the later step that installs the
  // schema.
  auto db = open("app.sqlite", itemsSchemaWith("blocker"));
  EXPECT_THAT(errorOf(countRows(db, "items")), HasSubstr("blocker"));

  // Clearing must not depend on a finished initialisation, or a database with an uninstallable
  // schema could never be emptied.
  run(db->disconnectAndClear(true, false));
  // The rows are counted on a direct connection because each count through the database would fail
  // on the blocked schema.
  DirectConnection direct(file);
  EXPECT_EQ(direct.count("items"), 0);
  EXPECT_EQ(direct.count("notes"), 0);
  EXPECT_EQ(direct.count("ks_crud"), 0);
  // Clearing leaves the view in place, so initialisation goes on failing for the same reason.
  EXPECT_THAT(errorOf(countRows(db, "items")), HasSubstr("blocker"));

  run(db->close());
  EXPECT_EQ(errorOf(countRows(db, "items")), kClosedMessage);
}

TEST_F(DarireruDatabaseTest, CloseWorksWhenTheDatabaseCannotBeOpened) {
  // The extra statement calls a function SQLite does not have, so a usable connection is never
  // obtained.
  auto db = open("app.sqlite", itemsSchema(), {"SELECT no_such_function()"});
  const std::string openError = errorOf(countRows(db, "items"));
  EXPECT_THAT(openError, HasSubstr("no_such_function"));
  // Clearing does need a connection, unlike closing, and so fails with the same text as the query.
  EXPECT_EQ(errorOf(db->disconnectAndClear(true, false)), openError);

  run(db->close(true));
  EXPECT_EQ(errorOf(countRows(db, "items")), kClosedMessage);
  EXPECT_FALSE(fs::exists(files.databaseFile("app.sqlite")));
}

TEST_F(DarireruDatabaseTest, CloseWithDeletionRemovesTheFileAndItsCompanions) {
  auto kept = open("kept.sqlite");
  auto deleted = open("app.sqlite");
  addRows(kept);
  addRows(deleted);
  // The journal is written by hand, so its removal is checked whether or not SQLite left one.
  std::ofstream(files.databaseFile("app.sqlite-journal")) << "stale";

  // Passing false keeps the file, and the neighbour's deletion must not touch it either.
  run(kept->close(false));
  run(deleted->close(true));
  for (const char* name : {"app.sqlite", "app.sqlite-wal", "app.sqlite-shm", "app.sqlite-journal"}) {
    EXPECT_FALSE(fs::exists(files.databaseFile(name))) << name;
  }
  EXPECT_TRUE(fs::exists(files.databaseFile("kept.sqlite")));
}

TEST_F(DarireruDatabaseTest, FailedRemovalEndsDeletionWithTheFileSystemError) {
  auto db = open("app.sqlite");
  addRows(db);
  // A non-empty directory where a companion file would be cannot be removed.
  fs::create_directories(files.databaseFile("app.sqlite-journal") / "inside");

  // The file system's own exception arrives, not a DarireruError wrapped around it.
  EXPECT_THROW(run(db->close(true)), fs::filesystem_error);
  // The failure undoes nothing: the main file is already gone and the database is closed, while
  // the blocked companion remains.
  EXPECT_FALSE(fs::exists(files.databaseFile("app.sqlite")));
  EXPECT_TRUE(fs::exists(files.databaseFile("app.sqlite-journal")));
  EXPECT_EQ(errorOf(countRows(db, "items")), kClosedMessage);
}

TEST_F(DarireruDatabaseTest, DisconnectAndClearStopsTheSyncAndPassesItsFlagsToTheCore) {
  struct Case {
    bool clearLocalOnlyTables;
    bool keepSyncedRows;
    std::int64_t items;
    std::int64_t notes;
  };
  // The expected counts follow the flags separately: {false, false} clears the synced row but
  // spares the local-only one, giving 0 and 1, while {true, true} gives 1 and 0.
  const std::vector<Case> cases{
      {true, false, 0, 0},
      {false, true, 1, 1},
      {true, true, 1, 0},
      {false, false, 0, 1},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.clearLocalOnlyTables << ", " << c.keepSyncedRows);
    // A file per case, so rows kept by one case cannot disturb the counts of the next.
    auto db = open("clear" + std::to_string(index++) + ".sqlite");
    addRows(db);
    auto sync = startFakeSync(*db);

    run(db->disconnectAndClear(c.clearLocalOnlyTables, c.keepSyncedRows));
    EXPECT_TRUE(sync.isCancelled());
    EXPECT_FALSE(db->syncCoordinator().activeSync());
    EXPECT_EQ(run(countRows(db, "items")), c.items);
    EXPECT_EQ(run(countRows(db, "notes")), c.notes);
    // The upload queue is emptied in all four cases, even when the synced rows are kept.
    EXPECT_EQ(run(countRows(db, "ks_crud")), 0);
  }
}

}  // namespace
}  // namespace dz::engine

namespace dz::engine {
namespace {

using testing_support::DatabaseTest;

class DatabaseFirstSyncTest : public DatabaseTest {
 protected:
  // Runs `wait` on its own task; `returned` is set when it returns.
  TaskHandle<void> startWaiting(boost::asio::awaitable<void> wait, std::atomic<bool>& returned) {
    // The lambda takes its inputs as parameters because a coroutine's frame keeps parameters but
    // not a temporary lambda's captures. The flag is still a reference, so it must outlive the
    // task.
    return spawnTask(main.executor(),
                     [](boost::asio::awaitable<void> wait,
                        std::atomic<bool>& returned) -> boost::asio::awaitable<void> {
                       co_await std::move(wait);
                       // Reached only if the wait returns normally; an exception leaves the flag
                       // false.
                       returned = true;
                     }(std::move(wait), returned));
  }
};

TEST_F(DatabaseFirstSyncTest, WaitsForTheCompleteSyncOrThePriority) {
  auto db = open("app.sqlite");
  std::atomic<bool> complete{false};
  std::atomic<bool> high{false};
  // Both waits are started before any sync is recorded, so a status change has to release them.
  auto waitComplete = startWaiting(db->waitForFirstSync(), complete);
  auto waitHigh = startWaiting(db->waitForFirstSync(BucketPriority{1}), high);

  // A sync that reached priority 3 includes the data of priority 1, but is no complete sync.
  run(db->execute("INSERT INTO ks_sync_status (priority, last_synced_at) VALUES (3, 50)"));
  // Inserting the row alone tells the waiters nothing; this call brings it into the status they
  // watch.
  run(db->resolveOfflineSyncStatus());
  run(waitHigh.join());
  EXPECT_TRUE(high);
  EXPECT_FALSE(complete);

  // The row with priority 2147483647 stands for a complete sync and releases the remaining wait.
  run(db->execute("INSERT INTO ks_sync_status (priority, last_synced_at) VALUES (2147483647, 60)"));
  run(db->resolveOfflineSyncStatus());
  run(waitComplete.join());
  // Already synced: both return at once.
  run(db->waitForFirstSync());
  run(db->waitForFirstSync(BucketPriority{5}));
}

TEST_F(DatabaseFirstSyncTest, EndsQuietlyWhenCancelledAndRefusesANegativePriority) {
  auto db = open("app.sqlite");
  run(db->getCoreVersion());  // initialised, so the cancel reaches the wait itself
  std::atomic<bool> returned{false};
  auto waiting = startWaiting(db->waitForFirstSync(), returned);
  waiting.cancel();
  // The join must neither hang nor throw: a cancelled wait ends as an ordinary return.
  run(waiting.join());
  EXPECT_NE(errorOf(db->waitForFirstSync(BucketPriority{-1})).find("Invalid bucket priority"),
            std::string::npos);
}

}  // namespace
}  // namespace dz::engine
