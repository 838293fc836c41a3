#pragma once
// Helpers shared by the tests of the connection pool, leases and table updates: a counter of
// opened SQLite connections, a gate that holds lease callbacks, and a pool over a file in a
// temporary application-support directory.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "engine/async/async_stream.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/connection_pool.h"
#include "engine/log/capturing_log_writer.h"
#include "engine/log/default_logger.h"
#include "platform/app_paths.h"
#include "testing/temp_dir.h"

namespace dz::engine::testing {

// Counts the SQLite connections opened in this process while it exists (SQLite runs every
// automatic extension once per new connection).
class ConnectionCounter {
 public:
  ConnectionCounter() {
    openedCount().store(0);
    sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&count));
  }
  ~ConnectionCounter() { sqlite3_cancel_auto_extension(reinterpret_cast<void (*)(void)>(&count)); }
  ConnectionCounter(const ConnectionCounter&) = delete;
  ConnectionCounter& operator=(const ConnectionCounter&) = delete;

  int opened() const { return openedCount().load(); }

 private:
  static std::atomic<int>& openedCount() {
    static std::atomic<int> value{0};
    return value;
  }
  static int count(sqlite3*, char**, const sqlite3_api_routines*) {
    ++openedCount();
    return SQLITE_OK;
  }
};

// Holds lease callbacks on their blocking-pool threads until opened.
class Gate {
 public:
  void open() {
    {
      std::lock_guard<std::mutex> guard(lock_);
      open_ = true;
    }
    changed_.notify_all();
  }
  void wait() {
    std::unique_lock<std::mutex> guard(lock_);
    changed_.wait(guard, [&] { return open_; });
  }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  bool open_ = false;
};

// A pool over "test.sqlite" in a fresh application-support directory, logging into `log`, and
// the executor the test drives.
struct PoolFixture {
  explicit PoolFixture(std::vector<std::string> initialStatements = {})
      : paths(directory.path()),
        pool(std::make_shared<AsyncConnectionPool>(
            DatabaseLocation::inDefaultDirectory("test.sqlite", paths),
            std::move(initialStatements), logger)) {}

  std::string databasePath() const {
    return (paths.applicationSupport() / "databases" / "test.sqlite").string();
  }

  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return main.run(std::move(task));
  }

  dz::testing::TempDir directory;
  platform::AppPaths paths;
  std::shared_ptr<CapturingLogWriter> log = std::make_shared<CapturingLogWriter>();
  std::shared_ptr<DefaultLogger> logger =
      std::make_shared<DefaultLogger>(LogSeverity::debug, DefaultLogger::Writers{log});
  std::shared_ptr<AsyncConnectionPool> pool;
  TestMainExecutor main;
};

}  // namespace dz::engine::testing
