#pragma once
// ReadHookedDatabase: the application's database as an upload sees it, with a hook that runs
// after each read lease the upload takes and before the upload goes on, so that a test can make
// a write land at an exact point of the upload (after its body was read, before it is kept).
//
// Test-only; header-only. Used on the test's executor, one upload at a time.
#include <functional>
#include <memory>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "engine/db/testing/forwarding_database.h"

namespace dz::services::connector::test {

class ReadHookedDatabase final : public engine::testing_support::ForwardingDatabase {
 public:
  // Runs after the `n`th read lease (counted from 1) has ended.
  using Hook = std::function<boost::asio::awaitable<void>(int n)>;

  ReadHookedDatabase(std::shared_ptr<engine::DarireruDatabaseProtocol> inner, Hook hook)
      : ForwardingDatabase(std::move(inner)), hook_(std::move(hook)) {}

 protected:
  boost::asio::awaitable<void> readLockErased(LeaseCallback callback) override {
    co_await ForwardingDatabase::readLockErased(std::move(callback));
    const int n = ++reads_;
    if (hook_) co_await hook_(n);
  }

 private:
  Hook hook_;
  int reads_ = 0;
};

}  // namespace dz::services::connector::test
