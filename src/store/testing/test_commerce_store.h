#pragma once
// Test support for CommerceStore: a store made by its default initialiser over a database file
// in a temporary directory, driven by a main executor on the test thread, with small SQL helpers
// that run through the store's database and fail the test on errors.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/async/test_main_executor.h"
#include "platform/app_paths.h"
#include "store/commerce_store.h"
#include "testing/temp_dir.h"

namespace dz::store::test {

class StoreTest : public ::testing::Test {
 protected:
  StoreTest() : store_(main_.executor(), platform::AppPaths(dir_.path())) {}
  ~StoreTest() override {
    if (!closed_) main_.run(store_.db()->close());
  }

  CommerceStore& store() { return store_; }
  engine::TestMainExecutor& main() { return main_; }
  const dz::testing::TempDir& dir() const { return dir_; }

  // Runs `task` to its end on the test thread.
  template <typename T>
  T run(boost::asio::awaitable<T> task) {
    return main_.run(std::move(task));
  }

  // Closes the store's database; every later operation fails.
  void closeDatabase() {
    main_.run(store_.db()->close());
    closed_ = true;
  }

  void exec(const std::string& sql) { run(store_.db()->execute(sql)); }

  // Column 0 of every row as text ("NULL" for NULL).
  std::vector<std::string> texts(const std::string& sql) {
    return run(store_.db()->getAll(sql, [](const engine::SqlCursor& c) {
      return c.getStringOptional(0).value_or("NULL");
    }));
  }

  std::string text(const std::string& sql) {
    const auto values = texts(sql);
    EXPECT_EQ(values.size(), 1u) << sql;
    return values.empty() ? std::string() : values.front();
  }

  std::int64_t count(const std::string& table, const std::string& where = "1") {
    return std::stoll(text("SELECT count(*) FROM " + table + " WHERE " + where));
  }

  // The entries waiting in the upload queue, oldest first, as "<op> <table> <row id>".
  std::vector<std::string> queuedEntries() {
    return texts(
        "SELECT json_extract(data, '$.op') || ' ' || json_extract(data, '$.type') || ' ' || "
        "json_extract(data, '$.id') FROM ks_crud ORDER BY id");
  }

  // The next element of `stream`; fails the test when the stream has ended.
  template <typename T>
  T next(engine::AsyncStream<T>& stream) {
    auto element = run(stream.next());
    if (!element) {
      ADD_FAILURE() << "the stream ended";
      return T{};
    }
    return std::move(*element);
  }

  // The first element of `stream` that satisfies `wanted`, skipping earlier ones (a watch may
  // emit a run that started before the change it waits for).
  template <typename T>
  T nextWhere(engine::AsyncStream<T>& stream, const std::function<bool(const T&)>& wanted) {
    for (;;) {
      auto element = run(stream.next());
      if (!element) {
        ADD_FAILURE() << "the stream ended";
        return T{};
      }
      if (wanted(*element)) return std::move(*element);
    }
  }

 private:
  dz::testing::TempDir dir_;
  engine::TestMainExecutor main_;
  CommerceStore store_;
  bool closed_ = false;
};

}  // namespace dz::store::test
