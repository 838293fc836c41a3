#pragma once
// Test support for the store operations that take several leases of the database object: the
// application's database made through the engine's factory on a file in a temporary directory,
// a main executor driven by the test thread, small SQL helpers that run through the database,
// and a capture of the store's log lines.
#include <gtest/gtest.h>

#include <boost/asio/awaitable.hpp>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/async/test_main_executor.h"
#include "engine/db/database_factory.h"
#include "engine/log/default_logger.h"
#include "platform/app_paths.h"
#include "platform/log.h"
#include "store/local_schema.h"
#include "testing/temp_dir.h"

namespace dz::store::test {

class CommerceDatabase {
 public:
  CommerceDatabase()
      : db_(engine::makeDatabase(buildSyncSchema(), "dazoru-commerce.sqlite",
                                 std::make_shared<engine::DefaultLogger>(
                                     engine::LogSeverity::debug, engine::DefaultLogger::Writers{}),
                                 {}, platform::AppPaths(dir_.path()))) {}
  ~CommerceDatabase() { main_.run(db_->close()); }
  CommerceDatabase(const CommerceDatabase&) = delete;
  CommerceDatabase& operator=(const CommerceDatabase&) = delete;

  engine::Queries& queries() { return *db_; }

  // Runs `task` to its end on the test thread's executor.
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return main_.run(std::move(task));
  }

  void exec(const std::string& sql) { run(db_->execute(sql)); }

  // Column 0 of every row as text ("NULL" for NULL).
  std::vector<std::string> texts(const std::string& sql) {
    return run(db_->getAll(
        sql, [](const engine::SqlCursor& c) { return c.getStringOptional(0).value_or("NULL"); }));
  }

  std::string text(const std::string& sql) {
    const auto values = texts(sql);
    EXPECT_EQ(values.size(), 1u) << sql;
    return values.empty() ? std::string() : values.front();
  }

  std::int64_t count(const std::string& table, const std::string& where = "1") {
    return std::stoll(text("SELECT count(*) FROM " + table + " WHERE " + where));
  }

 private:
  dz::testing::TempDir dir_;
  engine::TestMainExecutor main_;
  std::shared_ptr<engine::DarireruDatabaseProtocol> db_;
};

// Records the messages logged under the category "CommerceStore" while it lives.
class StoreLogCapture {
 public:
  StoreLogCapture()
      : previous_(platform::setLogSink([this](const platform::LogEntry& entry) {
          if (entry.category != "CommerceStore") return;
          std::lock_guard lock(mutex_);
          messages_.push_back(entry.message);
        })) {}
  ~StoreLogCapture() { platform::setLogSink(previous_); }
  StoreLogCapture(const StoreLogCapture&) = delete;
  StoreLogCapture& operator=(const StoreLogCapture&) = delete;

  std::vector<std::string> messages() {
    std::lock_guard lock(mutex_);
    return messages_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::string> messages_;
  platform::LogSink previous_;
};

}  // namespace dz::store::test
