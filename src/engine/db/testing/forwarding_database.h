#pragma once
// ForwardingDatabase: a database that passes every call on to another one, for tests that stand
// between a component and the database it works on (to hold a read, or to act right after one).
// A subclass overrides the lease entry points it stands in; watches are not passed on (asking
// for one fails with std::logic_error).
//
// Test-only; header-only.
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "engine/db/darireru_database.h"

namespace dz::engine::testing_support {

class ForwardingDatabase : public DarireruDatabaseProtocol {
 public:
  explicit ForwardingDatabase(std::shared_ptr<DarireruDatabaseProtocol> inner)
      : inner_(std::move(inner)) {}

  std::shared_ptr<SyncStatus> currentStatus() const override { return inner_->currentStatus(); }
  std::shared_ptr<LoggerProtocol> logger() const override { return inner_->logger(); }
  boost::asio::awaitable<void> waitForFirstSync() override { return inner_->waitForFirstSync(); }
  boost::asio::awaitable<void> waitForFirstSync(BucketPriority priority) override {
    return inner_->waitForFirstSync(priority);
  }
  boost::asio::awaitable<void> updateSchema(Schema schema) override {
    return inner_->updateSchema(std::move(schema));
  }
  boost::asio::awaitable<std::string> getCoreVersion() override { return inner_->getCoreVersion(); }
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
    co_await inner_->writeLock([&callback](ConnectionContext& context) { callback(context); });
  }
  boost::asio::awaitable<void> readLockErased(LeaseCallback callback) override {
    co_await inner_->readLock([&callback](ConnectionContext& context) { callback(context); });
  }
  WatchHost watchHost() override {
    throw std::logic_error("a forwarding database passes no watches on");
  }

 private:
  const std::shared_ptr<DarireruDatabaseProtocol> inner_;
};

}  // namespace dz::engine::testing_support
