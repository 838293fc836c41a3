#pragma once
// Helpers for the tests of the database object: a small schema, direct access to a database file beside the engine, and a test fixture that makes
// databases and runs their operations.
//
// Test-only; not part of the dz_engine_db library's interface.
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/darireru_error.h"
#include "engine/db/database_factory.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/db/schema.h"
#include "engine/log/capturing_log_writer.h"
#include "engine/log/default_logger.h"
#include "platform/app_paths.h"
#include "testing/temp_dir.h"
#include "testing/wait_limit.h"

namespace dz::engine::testing_support {

// The entries `log` captured with the tag `tag`, in order.
inline std::vector<CapturedLogEntry> tagged(const CapturingLogWriter& log, const std::string& tag) {
  std::vector<CapturedLogEntry> result;
  for (auto& entry : log.entries()) {
    if (entry.tag == tag) result.push_back(entry);
  }
  return result;
}

// "items" is synced (its local writes are queued for upload); "notes" is local-only.
inline Schema itemsSchema() {
  return Schema({Table("items", {Column::text("name"), Column::integer("qty")}),
                 Table("notes", {Column::text("body")}, {}, /*localOnly=*/true)});
}

// The schema of itemsSchema() plus one more synced table.
inline Schema itemsSchemaWith(const std::string& extraTable) {
  return Schema({Table("items", {Column::text("name"), Column::integer("qty")}),
                 Table("notes", {Column::text("body")}, {}, /*localOnly=*/true),
                 Table(extraTable, {Column::text("label")})});
}

// A temporary application-support tree, and the database files in it.
class TestFiles {
 public:
  platform::AppPaths paths() const { return platform::AppPaths(root_.path()); }
  std::filesystem::path databaseFile(const std::string& name) const {
    return paths().applicationSupport() / "databases" / name;
  }

 private:
  dz::testing::TempDir root_;
};

// A connection to a database file of its own, beside the engine's pool.
class DirectConnection {
 public:
  explicit DirectConnection(const std::filesystem::path& file)
      : connection_(RawSqliteConnection::open(
            file.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) {}

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(connection_.connection(), sql.c_str(), nullptr, nullptr, &message) !=
        SQLITE_OK) {
      std::string text = message ? message : "unknown error";
      sqlite3_free(message);
      throw std::runtime_error(sql + ": " + text);
    }
  }

  std::int64_t count(const std::string& table) {
    sqlite3_stmt* statement = nullptr;
    const std::string sql = "SELECT count(*) FROM " + table;
    if (sqlite3_prepare_v2(connection_.connection(), sql.c_str(), -1, &statement, nullptr) !=
        SQLITE_OK) {
      throw std::runtime_error(sql + ": " + sqlite3_errmsg(connection_.connection()));
    }
    sqlite3_step(statement);
    const std::int64_t result = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return result;
  }

 private:
  RawSqliteConnection connection_;
};

// The base of the database tests: a temporary application-support tree, a logger whose entries
// are captured, a
// main executor driven by the test thread, and databases made through the factory on them.
class DatabaseTest : public ::testing::Test {
 protected:
  std::shared_ptr<DarireruDatabaseImpl> open(const std::string& name, Schema schema = itemsSchema(),
                                             std::vector<std::string> initialStatements = {}) {
    return std::dynamic_pointer_cast<DarireruDatabaseImpl>(
        makeDatabase(std::move(schema), name, logger, std::move(initialStatements), files.paths()));
  }

  // Runs `task` to its end on the main executor.
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return main.run(std::move(task));
  }

  // The display text of the error `task` ends with; a test failure when it ends without one.
  template <typename T>
  std::string errorOf(boost::asio::awaitable<T> task) {
    try {
      run(std::move(task));
    } catch (const std::exception& error) {
      return error.what();
    }
    ADD_FAILURE() << "expected an error";
    return {};
  }

  // The number of rows of `table`, read through the database.
  static boost::asio::awaitable<std::int64_t> countRows(std::shared_ptr<DarireruDatabaseProtocol> db,
                                                        std::string table) {
    co_return co_await db->get("SELECT count(*) FROM " + table,
                               [](const SqlCursor& cursor) { return cursor.getInt64(0); });
  }

  // Drives the main executor until `condition` holds; fails the test after the tests' limit of
  // real time (dz::testing::waitLimit()), naming `what`.
  void waitUntil(std::function<bool()> condition, const char* what) {
    const auto limit = dz::testing::waitLimit();
    const bool met = run([condition, limit]() -> boost::asio::awaitable<bool> {
      const auto deadline = std::chrono::steady_clock::now() + limit;
      while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) co_return false;
        co_await sleep(std::chrono::milliseconds(2));
      }
      co_return true;
    }());
    ASSERT_TRUE(met) << dz::testing::waitFailure(what, limit);
  }

  // Lets the main executor run for `duration`, so that what is due in that time happens.
  void runFor(std::chrono::steady_clock::duration duration) { run(sleep(duration)); }

  // A stand-in for a running sync client: a task that waits until it is cancelled, recorded as
  // the file's active sync.
  TaskHandle<void> startFakeSync(DarireruDatabaseImpl& db) {
    auto task = spawnTask(main.executor(), []() -> boost::asio::awaitable<void> {
      co_await sleep(std::chrono::hours(1));
    }());
    db.syncCoordinator().replaceActiveSync(task);
    return task;
  }

  TestFiles files;
  std::shared_ptr<CapturingLogWriter> log = std::make_shared<CapturingLogWriter>();
  std::shared_ptr<DefaultLogger> logger =
      std::make_shared<DefaultLogger>(LogSeverity::debug, DefaultLogger::Writers{log});
  TestMainExecutor main;
};

inline constexpr const char* kClosedMessage = "Attempted to use closed Darireru database";

}  // namespace dz::engine::testing_support
