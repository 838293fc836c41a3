#pragma once
// Helpers for the tests of the upload loop and the write checkpoint: a connector that uploads
// the queue into the development server's data set, and a fixture with a sync client whose
// loops the tests drive themselves.
//
// Test-only; not part of the dz_engine_sync library's interface.
#include <boost/asio/awaitable.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "devserver/dev_server.h"
#include "engine/async/mutex.h"
#include "engine/db/crud_completion.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/database_conveniences.h"
#include "engine/db/testing/database_test_support.h"
#include "engine/sync/http_platform_client.h"
#include "engine/sync/streaming_sync_client.h"
#include "store/local_schema.h"

namespace dz::engine::testing_support {

// The application's side of an upload, as the tests need it: credentials for the development
// server, and an uploadData that applies the head transaction of the queue to the server's data
// set and completes it. Each call is recorded. It can be told to throw a number of times, to
// return without completing, or to do something first.
class ServerConnector : public DarireruBackendConnector {
 public:
  struct Call {
    std::chrono::steady_clock::time_point at;
    std::optional<std::int64_t> head;  // the clientId of the first entry of the head transaction
    bool uploading;                    // the status's upload flag during the call
  };

  explicit ServerConnector(devserver::DevServer& server) : server_(server) {}

  boost::asio::awaitable<std::optional<DarireruCredentials>> fetchCredentials() override {
    ++fetches;
    co_return DarireruCredentials(server_.baseUrl(), "token");
  }

  boost::asio::awaitable<void> uploadData(DarireruDatabaseProtocol& database) override {
    auto& impl = dynamic_cast<DarireruDatabaseImpl&>(database);
    auto db = impl.shared_from_this();
    auto transaction = co_await getNextCrudTransaction(db);
    calls.withLock([&](auto& all) {
      all.push_back({std::chrono::steady_clock::now(),
                     transaction ? std::optional(transaction->crud.front().clientId) : std::nullopt,
                     impl.syncStatus()->uploading()});
    });
    if (beforeUpload) {
      auto first = std::move(beforeUpload);
      co_await first(db);
    }
    if (failures > 0) {
      --failures;
      throw std::runtime_error("upload refused");
    }
    if (!completes || !transaction) co_return;
    for (const auto& entry : transaction->crud) apply(entry);
    server_.notifyChanged();
    co_await transaction->complete();
  }

  std::vector<Call> recordedCalls() const {
    return calls.withLock([](const auto& all) { return all; });
  }

  // Run once, at the start of the next call.
  std::function<boost::asio::awaitable<void>(std::shared_ptr<DarireruDatabaseImpl>)> beforeUpload;
  // The number of calls still to fail with "upload refused".
  int failures = 0;
  // False: calls return without completing anything.
  bool completes = true;
  int fetches = 0;
  mutable Mutex<std::vector<Call>> calls;

 private:
  void apply(const CrudEntry& entry) {
    if (entry.op == UpdateType::delete_) {
      server_.data().removeRow(entry.table, entry.id);
      return;
    }
    nlohmann::json row = nlohmann::json::object();
    if (entry.opDataTyped) {
      for (const auto& [column, value] : *entry.opDataTyped) row[column] = value;
    }
    row["id"] = entry.id;
    server_.data().putRow(entry.table, row);
  }

  devserver::DevServer& server_;
};

// Databases, a development server and a connector for it, and sync clients whose loops the
// tests run themselves.
class UploadTest : public DatabaseTest {
 protected:
  std::shared_ptr<StreamingSyncClient> makeClient(std::shared_ptr<DarireruDatabaseImpl> db,
                                                  ConnectOptions options = {},
                                                  std::shared_ptr<HttpClient> http = nullptr) {
    if (!http) http = std::make_shared<PlatformHttpClient>();
    return std::make_shared<StreamingSyncClient>(
        std::move(db), std::move(options), std::make_shared<CachingCredentialsConnector>(connector),
        std::move(http));
  }

  // A database with the app's synced tables, which the development server also holds.
  std::shared_ptr<DarireruDatabaseImpl> openSynced(const std::string& name) {
    return open(name, store::buildSyncSchema());
  }

  // One local write to a synced table: one transaction in the upload queue.
  void writeCategory(const std::shared_ptr<DarireruDatabaseImpl>& db, const std::string& id) {
    run(insertCategory(db, id));
  }
  static boost::asio::awaitable<void> insertCategory(std::shared_ptr<DarireruDatabaseImpl> db,
                                                     std::string id) {
    SqlParameters parameters{id, "key-" + id};  // named: GCC 12 rejects braced lists in co_await
    co_await db->execute("INSERT INTO commerce_categories (id, key, name) VALUES (?, ?, 'فئة')",
                         std::move(parameters));
  }

  std::int64_t target(const std::shared_ptr<DarireruDatabaseImpl>& db) {
    return run(db->get("SELECT target_op FROM ks_buckets WHERE name = '$local'",
                       [](const SqlCursor& cursor) { return cursor.getInt64(0); }));
  }

  std::size_t checkpointRequests() {
    return server.recorder().matching("/write-checkpoint2.json").size();
  }

  // The messages logged with the sync client's tag that start with `prefix`.
  std::vector<std::string> clientLog(const std::string& prefix) {
    std::vector<std::string> result;
    for (auto& entry : tagged(*log, "StreamingSyncClient")) {
      if (entry.message.rfind(prefix, 0) == 0) result.push_back(entry.message);
    }
    return result;
  }

  devserver::DevServer server;
  std::shared_ptr<ServerConnector> connector = std::make_shared<ServerConnector>(server);
};

}  // namespace dz::engine::testing_support
