#pragma once
// ReadHookedDatabase: the application's database as an upload sees it, with a hook that runs
// after each read lease the upload takes and before the upload goes on, so that a test can make
// a write land at an exact point of the upload (after its body was read, before it is kept).
// Reads and writes go to the wrapped database; watches are not offered (an upload takes none).
//
// Test-only; header-only. Used on the test's executor, one upload at a time.
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "engine/db/darireru_database.h"

namespace dz::services::connector::test {

class ReadHookedDatabase final : public engine::DarireruDatabaseProtocol {
 public:
  // Runs after the `n`th read lease (counted from 1) has ended.
  using Hook = std::function<boost::asio::awaitable<void>(int n)>;

  ReadHookedDatabase(std::shared_ptr<engine::DarireruDatabaseProtocol> inner, Hook hook)
      : inner_(std::move(inner)), hook_(std::move(hook)) {}

  int reads() const { return reads_; }

  std::shared_ptr<engine::SyncStatus> currentStatus() const override {
    return inner_->currentStatus();
  }
  std::shared_ptr<engine::LoggerProtocol> logger() const override { return inner_->logger(); }
  boost::asio::awaitable<void> waitForFirstSync() override { return inner_->waitForFirstSync(); }
  boost::asio::awaitable<void> waitForFirstSync(engine::BucketPriority priority) override {
    return inner_->waitForFirstSync(priority);
  }
  boost::asio::awaitable<void> updateSchema(engine::Schema schema) override {
    return inner_->updateSchema(std::move(schema));
  }
  boost::asio::awaitable<std::string> getCoreVersion() override {
    return inner_->getCoreVersion();
  }
  boost::asio::awaitable<void> disconnect() override { return inner_->disconnect(); }
  boost::asio::awaitable<void> disconnectAndClear(bool clearLocalOnlyTables,
                                                  bool keepSyncedRows) override {
    return inner_->disconnectAndClear(clearLocalOnlyTables, keepSyncedRows);
  }
  boost::asio::awaitable<void> close() override { return inner_->close(); }
  boost::asio::awaitable<void> close(bool deleteDatabase) override {
    return inner_->close(deleteDatabase);
  }

 protected:
  boost::asio::awaitable<void> writeLockErased(LeaseCallback callback) override {
    co_await inner_->writeLock(std::move(callback));
  }
  boost::asio::awaitable<void> readLockErased(LeaseCallback callback) override {
    co_await inner_->readLock(std::move(callback));
    const int n = ++reads_;
    if (hook_) co_await hook_(n);
  }
  engine::WatchHost watchHost() override { return {}; }

 private:
  std::shared_ptr<engine::DarireruDatabaseProtocol> inner_;
  Hook hook_;
  int reads_ = 0;
};

}  // namespace dz::services::connector::test
