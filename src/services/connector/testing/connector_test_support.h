#pragma once
// The common ground of the connector tests: the application's database in a temporary directory
// (through the commerce store's test fixture), the loopback development server as the platform,
// a connector pointed at it with a signed-in rep, fixture rows written as the app writes them
// (so the sync core queues them), and a peer answering one fixed reply for exact bodies.
#include <gtest/gtest.h>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read.hpp>

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devserver/dev_server.h"
#include "engine/db/database_conveniences.h"
#include "model/endpoints.h"
#include "services/connector/backend_connector.h"
#include "services/connector/mutation_envelope.h"
#include "store/testing/test_commerce_store.h"
#include "testing/scripted_http_server.h"

namespace dz::services::connector::test {

inline boost::asio::awaitable<std::optional<RepAccessToken>> signedInRep() {
  co_return RepAccessToken{"rep-1", "access-1"};
}

inline boost::asio::awaitable<std::optional<RepAccessToken>> noRep() { co_return std::nullopt; }

// Endpoints whose platform API and sync service are both at `baseUrl`.
inline model::PlatformEndpoints endpointsAt(const std::string& baseUrl) {
  return model::PlatformEndpoints(model::BackendConfiguration{baseUrl, baseUrl});
}

// A peer that answers every request with `status` and `body` (application/json unless given),
// after reading the request's head and body; the requests' bodies are kept.
class FixedReplyServer {
 public:
  FixedReplyServer(int status, std::string body, std::string contentType = "application/json")
      : server_([this, status, body = std::move(body),
                 contentType = std::move(contentType)](boost::asio::ip::tcp::socket& socket) {
          const std::string head = dz::testing::ScriptedHttpServer::readRequestHead(socket);
          if (head.empty()) return;
          std::size_t length = 0;
          if (const auto at = head.find("Content-Length: "); at != std::string::npos) {
            length = std::stoul(head.substr(at + 16));
          }
          std::string requestBody(length, '\0');
          boost::system::error_code error;
          boost::asio::read(socket, boost::asio::buffer(requestBody), error);
          {
            std::lock_guard lock(mutex_);
            bodies_.push_back(requestBody);
          }
          dz::testing::ScriptedHttpServer::writeAll(
              socket, "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " +
                          contentType + "\r\nContent-Length: " + std::to_string(body.size()) +
                          "\r\nConnection: close\r\n\r\n" + body);
        }) {}

  std::string baseUrl() const { return server_.url(""); }
  // The bodies of the requests received so far.
  std::vector<std::string> bodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
  dz::testing::ScriptedHttpServer server_;
};

class ConnectorTest : public store::test::StoreTest {
 protected:
  ConnectorTest() : server_(serverOptions()) {
    std::vector<std::string> tables;
    for (const auto& [table, columns] : server_.data().tables()) tables.push_back(table);
    server_.data().defineBucket("global", 3, tables);
  }

  static devserver::DevServerOptions serverOptions() {
    devserver::DevServerOptions options;
    options.seedPath = std::nullopt;
    return options;
  }

  devserver::DevServer& server() { return server_; }

  // A connector at `baseUrl` (the development server when empty) with `tokens`.
  std::shared_ptr<DazoruBackendConnector> connector(TokenProvider tokens = signedInRep,
                                                    std::string baseUrl = {}) {
    return std::make_shared<DazoruBackendConnector>(
        std::move(tokens), endpointsAt(baseUrl.empty() ? server_.baseUrl() : baseUrl),
        [] { return true; }, CredentialsCallback{},
        std::make_shared<engine::http::HttpSession>());
  }

  // One upload call of a connector at the development server.
  void upload() { run(connector()->uploadData(*store().db())); }

  // The error one upload call throws (a failure when it throws none).
  template <typename Error>
  Error uploadError(const std::shared_ptr<DazoruBackendConnector>& uploader) {
    try {
      run(uploader->uploadData(*store().db()));
    } catch (const Error& error) {
      return error;
    }
    ADD_FAILURE() << "the upload did not throw the expected error";
    throw std::logic_error("no error");
  }

  // The envelope of the transaction at the head of the queue.
  MutationEnvelope headEnvelope() {
    auto transaction = run(engine::getNextCrudTransaction(store().db()));
    if (!transaction) return {};
    return run(buildEnvelope(*transaction, *store().db()));
  }

  // The operations of the development server's last mutations request.
  std::vector<nlohmann::json> lastSentOps() {
    const auto requests = server_.recorder().matching("/api/commerce/mutations");
    if (requests.empty()) return {};
    const auto body = nlohmann::json::parse(requests.back().body);
    return body.at("ops").get<std::vector<nlohmann::json>>();
  }

  // Forgets everything queued so far, as if it had been uploaded.
  void markUploaded() { exec("DELETE FROM ks_crud"); }

  std::string headFailure() {
    const auto values = texts("SELECT value FROM _meta WHERE key = 'upload_head_failure'");
    return values.empty() ? std::string("none") : values.front();
  }

  std::int64_t headId() { return std::stoll(text("SELECT min(id) FROM ks_crud")); }

  // The dead letters as "<op_id>|<table>|<entity>|<reason>|<status>|<payload>", oldest first.
  std::vector<std::string> deadLetters() {
    return texts(
        "SELECT op_id || '|' || table_name || '|' || entity_id || '|' || reason || '|' || "
        "coalesce(http_status, 'NULL') || '|' || payload FROM commerce_upload_deadletter "
        "ORDER BY rowid");
  }

  // Runs `statements` in one write transaction, as one local transaction of the app.
  void script(const std::vector<std::string>& statements) {
    run(store().db()->writeTransaction([&](engine::Transaction& transaction) {
      for (const auto& sql : statements) transaction.execute(sql);
    }));
  }

  // An order row with `columns` = `values` (SQL literals) and its lines, each "'product',
  // quantity, price, note" as SQL literals, written in one transaction.
  void order(const std::string& id, const std::string& columns, const std::string& values,
             const std::vector<std::string>& items = {"'p-1', 2, 3.5, 'n'"}) {
    std::vector<std::string> statements{"INSERT INTO commerce_orders (id" +
                                        (columns.empty() ? std::string() : ", " + columns) +
                                        ") VALUES ('" + id + "'" +
                                        (values.empty() ? std::string() : ", " + values) + ")"};
    int line = 0;
    for (const auto& item : items) {
      statements.push_back(
          "INSERT INTO commerce_order_items (id, order_id, product_id, quantity, unit_price, "
          "note) VALUES ('" + id + "-i" + std::to_string(++line) + "', '" + id + "', " + item +
          ")");
    }
    script(statements);
  }

 private:
  devserver::DevServer server_;
};

}  // namespace dz::services::connector::test
