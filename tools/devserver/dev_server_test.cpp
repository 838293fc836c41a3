#include "devserver/dev_server.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "devserver/server_data.h"
#include "devserver/van_product_rows.h"
#include "engine/async/cancellation.h"
#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/async/test_main_executor.h"
#include "engine/db/darireru_error.h"
#include "engine/db/native_statement.h"
#include "engine/db/raw_sqlite_connection.h"
#include "engine/http/http_error.h"
#include "engine/sync/core_control.h"
#include "engine/sync/http_platform_client.h"
#include "engine/sync/sync_stream_request.h"
#include "model/day_text.h"
#include "store/local_schema.h"
#include "store/testing/test_store_database.h"
#include "testing/temp_dir.h"
#include "testing/wait_limit.h"

namespace dz::devserver {
namespace {

namespace asio = boost::asio;
using engine::DarireruCredentials;
using engine::PlatformHttpClient;
using engine::SyncLineResponse;
using engine::SyncLineResponseIterator;
using engine::TestMainExecutor;
using nlohmann::json;
using std::chrono::milliseconds;
using ::testing::ElementsAre;

const std::string kToken = "sync-token-1";
const std::string kUserAgent = "darireru/1.14.4 Linux/6.1";

DevServerOptions options(milliseconds keepalive = milliseconds(60000)) {
  DevServerOptions options;
  options.keepaliveInterval = keepalive;
  return options;
}

// One client of a server, with the request bodies the core would send.
struct Client {
  DevServer& server;
  TestMainExecutor main;
  PlatformHttpClient http{std::make_shared<engine::http::HttpSession>()};

  DarireruCredentials credentials() const { return {server.baseUrl(), kToken}; }

  engine::HttpRequest streamRequest(const json& buckets = json::array(),
                                    milliseconds timeout = dz::testing::waitLimit()) const {
    const json body = {{"client_id", "client-1"},
                       {"buckets", buckets},
                       {"parameters", json::object()},
                       {"app_metadata", json::object()},
                       {"streams", {{"include_defaults", true}, {"subscriptions", json::array()}}}};
    auto request = engine::makeSyncStreamRequest(credentials(), kUserAgent, body.dump());
    request.timeout = timeout;
    return request;
  }

  std::unique_ptr<SyncLineResponseIterator> open(engine::HttpRequest request,
                                                 bool* unauthorized = nullptr) {
    auto lines = main.run(
        engine::openSyncStream(http, std::move(request), [unauthorized]() -> asio::awaitable<void> {
          if (unauthorized) *unauthorized = true;
          co_return;
        }));
    streams.push_back(std::move(lines));
    return streams.back()->makeIterator();
  }

  json next(SyncLineResponseIterator& lines) {
    auto line = main.run(lines.next());
    if (!line) return nullptr;
    return json::parse(line->contents);
  }

  // Reads up to and including the next checkpoint_complete without a priority.
  std::vector<json> untilComplete(SyncLineResponseIterator& lines) {
    std::vector<json> read;
    for (;;) {
      read.push_back(next(lines));
      const auto& line = read.back();
      if (line.is_null()) ADD_FAILURE() << "the stream ended early";
      if (line.is_null() || (line.contains("checkpoint_complete") &&
                             !line["checkpoint_complete"].contains("priority"))) {
        return read;
      }
    }
  }

  std::vector<std::unique_ptr<SyncLineResponse>> streams;
};

std::size_t countOps(const std::vector<json>& lines) {
  std::size_t ops = 0;
  for (const auto& line : lines) {
    if (line.contains("data")) ops += line["data"]["ops"].size();
  }
  return ops;
}

TEST(DevServerSeed, TheFixtureFillsEverySyncedTableWithRowsOfTheAppsColumns) {
  DevServer server(options());
  for (const auto& table : {"commerce_products", "commerce_product_prices", "commerce_categories",
                            "commerce_customers", "commerce_locations", "commerce_inventory",
                            "commerce_inventory_lots", "commerce_settings", "commerce_orders",
                            "commerce_order_items"}) {
    EXPECT_GT(server.data().rowCount(table), 0) << table;
  }
  EXPECT_GE(server.data().rowCount("commerce_products"), 300);

  // Every operation the stream sends names a synced table of the app and only its columns.
  std::map<std::string, std::set<std::string>> columns;
  for (const auto& table : store::buildSyncSchema().tables()) {
    if (table.localOnly()) continue;
    for (const auto& column : table.columns()) columns[table.name()].insert(column.name);
  }
  Client client{server};
  auto lines = client.open(client.streamRequest());
  const auto read = client.untilComplete(*lines);
  std::set<std::string> locationTypes;
  bool arabicName = false;
  for (const auto& line : read) {
    if (!line.contains("data")) continue;
    for (const auto& op : line["data"]["ops"]) {
      const std::string type = op["type"];
      ASSERT_TRUE(columns.count(type)) << type;
      for (const auto& [key, value] : op["data"].items()) {
        EXPECT_TRUE(columns[type].count(key)) << type << "." << key;
      }
      if (type == "commerce_locations") locationTypes.insert(op["data"]["type"].get<std::string>());
      if (type == "commerce_products") {
        arabicName =
            arabicName || op["data"]["name"].get<std::string>().find("\xD8") != std::string::npos;
      }
    }
  }
  EXPECT_EQ(countOps(read), static_cast<std::size_t>(server.data().lastOpId()));
  // The vans are sales locations, so a new device binds to one of them and not to the warehouse.
  EXPECT_THAT(locationTypes, ElementsAre("store", "warehouse"));
  EXPECT_TRUE(arabicName);
}

TEST(DevServerSeed, RefusesRowsThatDoNotMatchTheAppSchema) {
  DevServer server(options());
  const auto before = server.data().lastOpId();
  EXPECT_THROW(server.data().putRow("commerce_products", {{"id", "p"}, {"colour", "red"}}),
               std::invalid_argument);
  EXPECT_THROW(server.data().putRow("carts", {{"id", "c"}}), std::invalid_argument);
  EXPECT_THROW(server.data().putRow("commerce_products", {{"name", "no id"}}),
               std::invalid_argument);
  EXPECT_EQ(server.data().lastOpId(), before);
}

// The day text `days` calendar days before `day` ("YYYY-MM-DD").
std::string calendarDaysBefore(const std::string& day, std::int64_t days) {
  int y = 0;
  unsigned m = 0;
  unsigned d = 0;
  EXPECT_EQ(std::sscanf(day.c_str(), "%d-%u-%u", &y, &m, &d), 3) << day;
  const std::chrono::year_month_day earlier{
      std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d)) -
      std::chrono::days(days)};
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(earlier.year()),
                static_cast<unsigned>(earlier.month()), static_cast<unsigned>(earlier.day()));
  return text;
}

// A seeded date written {"days_ago": N} is the day N days before the day of loading, so that a
// seeded debt keeps its age whenever the server is first started; a malformed one fails the
// whole seed.
TEST(DevServerSeed, DaysAgoAreCountedBackFromTheDayOfLoading) {
  const auto seedOrderDated = [](const json& date) {
    ServerData data(":memory:");
    data.seed({{"buckets", {{{"name", "global"}, {"tables", {"commerce_orders"}}}}},
               {"tables", {{"commerce_orders", {{{"id", "o"}, {"order_date", date}}}}}}});
    return data.row("commerce_orders", "o")->at("order_date");
  };
  struct Case {
    std::int64_t daysAgo;
  } cases[] = {{0}, {1}, {30}, {31}, {120}, {-2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.daysAgo);
    const std::string before = model::todayDayString();
    const json loaded = seedOrderDated({{"days_ago", c.daysAgo}});
    const std::string after = model::todayDayString();
    if (before != after) continue;  // loaded across midnight
    EXPECT_EQ(loaded, calendarDaysBefore(before, c.daysAgo));
  }
  // Dates written out, and objects that are no day count, stay as they are or fail the seed.
  EXPECT_EQ(seedOrderDated("2026-11-17"), "2026-11-17");
  for (const json& wrong : {json{{"days_ago", "3"}}, json{{"days_ago", 1.5}},
                            json{{"days_ago", 3}, {"hours", 2}}, json{{"days_ago", nullptr}}}) {
    SCOPED_TRACE(wrong.dump());
    EXPECT_THROW(seedOrderDated(wrong), std::invalid_argument);
  }
}

// What the first-sync benchmark writes as its baseline: the shipped seed with its relative dates
// resolved holds, row for row, what the server holds once it has loaded that seed.
TEST(DevServerSeed, ResolvedSeedHoldsTheRowsTheServerLoads) {
  std::ifstream file(DevServerOptions::defaultSeedPath());
  const json seed = json::parse(file);
  const std::string before = model::todayDayString();
  DevServer server(options());
  const json resolved = withRelativeDaysResolved(seed, model::todayDayString());
  if (before != model::todayDayString()) GTEST_SKIP() << "loaded across midnight";
  for (const auto& [table, rows] : resolved.at("tables").items()) {
    for (const auto& row : rows) {
      SCOPED_TRACE(table + " " + row.at("id").get<std::string>());
      const auto loaded = server.data().row(table, row.at("id").get<std::string>());
      ASSERT_TRUE(loaded.has_value());
      for (const auto& [column, value] : row.items()) {
        EXPECT_EQ(loaded->at(column), value.is_boolean() ? json(value.get<bool>() ? 1 : 0) : value)
            << column;
      }
    }
  }
}

TEST(DevServerSyncStream, SendsACheckpointByPriorityThenKeepsTheStreamAlive) {
  DevServer server(options(milliseconds(100)));
  Client client{server};
  auto lines = client.open(client.streamRequest());

  EXPECT_EQ(client.next(*lines), json({{"token_expires_in", 3600}}));
  const auto read = client.untilComplete(*lines);
  const auto& checkpoint = read.front()["checkpoint"];
  const std::string last = std::to_string(server.data().lastOpId());
  EXPECT_EQ(checkpoint["last_op_id"], last);
  EXPECT_FALSE(checkpoint.contains("write_checkpoint"));
  ASSERT_EQ(checkpoint["buckets"].size(), 2u);
  EXPECT_EQ(checkpoint["buckets"][0]["bucket"], "catalogue");
  EXPECT_EQ(checkpoint["buckets"][0]["priority"], 1);

  // The catalogue bucket's data, then its partial completion, then the rest.
  std::vector<std::string> order;
  for (const auto& line : read) {
    if (line.contains("data")) {
      if (order.empty() || order.back() != line["data"]["bucket"])
        order.push_back(line["data"]["bucket"]);
    } else if (line.contains("checkpoint_complete")) {
      order.push_back(line["checkpoint_complete"].contains("priority") ? "complete 1" : "complete");
      EXPECT_EQ(line["checkpoint_complete"]["last_op_id"], last);
    }
  }
  EXPECT_THAT(order, ElementsAre("catalogue", "complete 1", "global", "complete"));

  // Silence brings keepalives.
  const auto keepalive = client.next(*lines);
  ASSERT_TRUE(keepalive.contains("token_expires_in")) << keepalive;
  EXPECT_GT(keepalive["token_expires_in"].get<int>(), 3500);
}

// A stream that is never idle still carries the token's notice each keepalive interval: a
// writer changes the data far more often than the interval, and notices come between the
// checkpoints all the same.
TEST(TokenExpiryNotice, ComesInTimeOnABusyStream) {
  DevServer server(options(milliseconds(300)));
  Client client{server};
  auto lines = client.open(client.streamRequest());
  EXPECT_EQ(client.next(*lines), json({{"token_expires_in", 3600}}));
  client.untilComplete(*lines);

  std::atomic<bool> writing{true};
  std::thread writer([&] {
    for (int i = 0; writing; ++i) {
      server.data().putRow("commerce_products",
                           {{"id", "prd-busy"}, {"name", "n" + std::to_string(i)}, {"sku", "B-1"}});
      server.notifyChanged();
      std::this_thread::sleep_for(milliseconds(10));
    }
  });
  // Notices count once the stream is busy, from its first change on; a slow machine may send
  // one before that.
  int notices = 0;
  int checkpoints = 0;
  const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
  while (notices < 2 && std::chrono::steady_clock::now() < deadline) {
    const json line = client.next(*lines);
    if (line.is_null()) break;
    if (line.contains("token_expires_in") && checkpoints > 0) {
      ++notices;
      EXPECT_GT(line["token_expires_in"].get<int>(), 3500);
    }
    checkpoints += line.contains("checkpoint_diff");
  }
  writing = false;
  writer.join();
  EXPECT_EQ(notices, 2);
}

// The results of one mutations request with `ops`.
json postMutations(Client& client, const std::vector<json>& ops) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = client.server.baseUrl() + "/api/commerce/mutations";
  request.headers = {{"Authorization", "Bearer access-1"}, {"Content-Type", "application/json"}};
  json body = json::object();
  body["ops"] = ops;
  request.body = body.dump();
  const auto answer = client.main.run(client.http.sendRequest(request));
  EXPECT_EQ(answer.response.status, 200) << answer.body;
  return json::parse(answer.body).at("results");
}

json saleOf(const std::string& movementId, const std::string& orderId, int qty) {
  return {{"op_id", "op-" + movementId}, {"op", "PUT"}, {"type", "commerce_inventory_movements"},
          {"id", movementId},
          {"data", {{"type", "sale"}, {"product_id", "p"}, {"from_location_id", "van"},
                    {"qty", qty}, {"ref_type", "order"}, {"ref_id", orderId},
                    {"op_id", "op-" + movementId}}}};
}

json orderOp(const std::string& opId, const std::string& orderId, const json& data) {
  return {{"op_id", opId}, {"op", "PUT"}, {"type", "commerce_orders"}, {"id", orderId},
          {"data", data}};
}

// An accepted edit replaces the order's sale once: the edit that brings the replanned sale
// gives the earlier one back; the same edit sent again with a later transaction of the order,
// and the edit's body sent again after a lost answer, take nothing more.
TEST(DevServerEditStock, AnEditReplacesTheOrdersSaleOnce) {
  DevServer server(options());
  putVanProductRows(server.data());
  Client client{server};
  const auto stock = [&] {
    return std::to_string(server.data().row("commerce_inventory_lots", "lot-p")->at("qty_remaining")
                              .get<int>()) +
           "/" +
           std::to_string(server.data().row("commerce_inventory", "inv-p")->at("qty").get<int>());
  };
  const json items3 = {{{"product_id", "p"}, {"quantity", 3}, {"unit_price", 2.5}, {"note", ""}}};
  const json items5 = {{{"product_id", "p"}, {"quantity", 5}, {"unit_price", 2.5}, {"note", ""}}};
  postMutations(client, {orderOp("create", "o-1",
                                 {{"customer_id", "shop"}, {"status", "confirmed"},
                                  {"fulfillment_mode", "van"}, {"note", ""}, {"items", items3}}),
                         saleOf("mv-1", "o-1", 3)});
  EXPECT_EQ(stock(), "7/7");

  const json edit = {{"edit", true}, {"discount", 0}, {"note", ""}, {"items", items5}};
  const std::vector<json> editBody = {orderOp("edit-1", "o-1", edit), saleOf("mv-2", "o-1", 5)};
  postMutations(client, editBody);
  EXPECT_EQ(stock(), "5/5");
  EXPECT_FALSE(server.data().row("commerce_inventory_movements", "mv-1"));
  EXPECT_TRUE(server.data().row("commerce_inventory_movements", "mv-2"));

  postMutations(client, {orderOp("edit-again", "o-1", edit)});
  std::vector<json> retried = editBody;
  retried[0]["op_id"] = "edit-retried";
  postMutations(client, retried);
  EXPECT_EQ(stock(), "5/5");
  EXPECT_TRUE(server.data().row("commerce_inventory_movements", "mv-2"));
  EXPECT_EQ(server.data().idsWhere("commerce_inventory_lot_consumptions", "movement_id", "mv-2").size(),
            1u);
}

// A per-operation fault is the answer to an operation being taken now: an op id applied before
// is answered "ok" again and leaves the fault armed for the next new operation.
TEST(DevServerFaults, APerOperationFaultSparesAnOperationAppliedBefore) {
  DevServer server(options());
  putVanProductRows(server.data());
  Client client{server};
  const json put = {{"op_id", "a"}, {"op", "PUT"}, {"type", "commerce_customers"},
                    {"id", "c-1"}, {"data", {{"name", "Shop 1"}}}};
  EXPECT_EQ(postMutations(client, {put})[0]["status"], "ok");
  server.faults().set("mutation_op", Fault::opError, 1);
  EXPECT_EQ(postMutations(client, {put})[0], json({{"op_id", "a"}, {"status", "ok"}}));
  json next = put;
  next["op_id"] = "b";
  EXPECT_EQ(postMutations(client, {next})[0]["status"], "error");
}

TEST(DevServerSyncStream, StartsAfterTheClientsPositionsAndSendsChangesAsTheyHappen) {
  DevServer server(options());
  const auto last = server.data().lastOpId();
  Client client{server};
  auto lines =
      client.open(client.streamRequest({{{"name", "catalogue"}, {"after", std::to_string(last)}},
                                        {{"name", "global"}, {"after", std::to_string(last)}}}));
  client.next(*lines);
  EXPECT_EQ(countOps(client.untilComplete(*lines)), 0u);

  const auto put = server.data().putRow(
      "commerce_products",
      {{"id", "prd-new"}, {"name", "\xD8\xB4\xD8\xA7\xD9\x8A"}, {"sku", "N-1"}});
  server.notifyChanged();
  auto changed = client.untilComplete(*lines);
  ASSERT_GE(changed.size(), 3u);
  const auto& diff = changed[0]["checkpoint_diff"];
  EXPECT_EQ(diff["last_op_id"], std::to_string(put));
  ASSERT_EQ(diff["updated_buckets"].size(), 1u);
  EXPECT_EQ(diff["updated_buckets"][0]["bucket"], "catalogue");
  const auto& op = changed[1]["data"]["ops"][0];
  EXPECT_EQ(op["op"], "PUT");
  EXPECT_EQ(op["id"], "prd-new");
  EXPECT_EQ(op["data"]["barcode"], nullptr);  // a PUT carries the row's whole state

  // A write checkpoint of this client reaches its stream.
  auto answer = client.main.run(client.http.sendRequest(
      engine::makeWriteCheckpointRequest(client.credentials(), "client-1", kUserAgent)));
  EXPECT_EQ(answer.response.status, 200);
  EXPECT_EQ(json::parse(answer.body), json({{"data", {{"write_checkpoint", "1"}}}}));
  changed = client.untilComplete(*lines);
  EXPECT_EQ(changed[0]["checkpoint_diff"]["write_checkpoint"], "1");
  EXPECT_EQ(changed[0]["checkpoint_diff"]["updated_buckets"], json::array());
}

// Each op a new stream of `server` sends, as "<op id> <op> <id> <name>" ("-" for a row without
// a name), in the order it sends them.
std::vector<std::string> streamedOps(DevServer& server) {
  Client client{server};
  auto lines = client.open(client.streamRequest());
  client.next(*lines);
  std::vector<std::string> ops;
  for (const auto& line : client.untilComplete(*lines)) {
    if (!line.contains("data")) continue;
    for (const auto& op : line["data"]["ops"]) {
      const bool named = op.contains("data") && op["data"].contains("name") &&
                         op["data"]["name"].is_string();
      ops.push_back(op["op_id"].get<std::string>() + " " + op["op"].get<std::string>() + " " +
                    op["id"].get<std::string>() + " " +
                    (named ? op["data"]["name"].get<std::string>() : "-"));
    }
  }
  return ops;
}

// The stream sends what the log holds once committed: a write rolled back is never sent, though
// its op id is handed out again to the next write, which is sent with its own row; a delete goes
// as REMOVE; and a server opened again on its data file sends what it logged before.
TEST(DevServerSyncStream, SendsTheCommittedLogAfterARollbackAndAfterAReopen) {
  testing::TempDir dir;
  DevServerOptions fileOptions = options();
  fileOptions.seedPath.reset();
  fileOptions.databasePath = dir.file("server.sqlite").string();
  fileOptions.opsPerDataLine = 2;

  std::vector<std::string> sent;
  {
    DevServer server(fileOptions);
    server.data().defineBucket("global", 3, {"commerce_products"});
    const auto put = [&](const std::string& id, const std::string& name) {
      return server.data().putRow("commerce_products", {{"id", id}, {"name", name}});
    };
    const auto first = put("p-1", "one");
    EXPECT_THROW(server.data().inTransaction([&] {
      put("p-2", "rolled back");
      put("p-3", "rolled back too");
      throw std::runtime_error("refused");
    }),
                 std::runtime_error);
    put("p-4", "four");
    server.data().removeRow("commerce_products", "p-1");
    put("p-5", "five");
    const auto id = [&](std::int64_t offset) { return std::to_string(first + offset); };
    sent = streamedOps(server);
    EXPECT_THAT(sent, ElementsAre(id(0) + " PUT p-1 one", id(1) + " PUT p-4 four",
                                  id(2) + " REMOVE p-1 -", id(3) + " PUT p-5 five"));
  }
  DevServer reopened(fileOptions);
  EXPECT_EQ(streamedOps(reopened), sent);
}

// Two servers started over one new, unseeded data file (make run on a second port beside the
// first), the products in the "global" bucket.
struct TwoServersOverOneFile {
  testing::TempDir dir;
  DevServerOptions fileOptions = [this] {
    DevServerOptions made = options();
    made.seedPath.reset();
    made.databasePath = dir.file("server.sqlite").string();
    return made;
  }();
  DevServer first{fileOptions};
  DevServer second{fileOptions};
  TwoServersOverOneFile() { first.data().defineBucket("global", 3, {"commerce_products"}); }
};

// Two servers over one data file (make run on a second port beside the first) log one history:
// each streams every operation committed through either, in op id order under the same op ids,
// also after writes of its own; a write rolled back through one forgets only its own operations.
// Started together on a new file, they load the seed once.
TEST(TwoServersOneFile, BothStreamEveryCommittedOperationUnderTheSameOpIds) {
  TwoServersOverOneFile servers;
  testing::TempDir& dir = servers.dir;
  DevServer& first = servers.first;
  DevServer& second = servers.second;
  const auto put = [](DevServer& server, const std::string& id) {
    return server.data().putRow("commerce_products", {{"id", id}, {"name", id}});
  };
  const auto p1 = put(first, "p-1");
  put(second, "p-2");
  EXPECT_THROW(first.data().inTransaction([&] {
    put(first, "p-3");
    throw std::runtime_error("refused");
  }),
               std::runtime_error);
  put(second, "p-4");
  second.data().removeRow("commerce_products", "p-2");
  put(first, "p-5");
  const auto id = [&](std::int64_t offset) { return std::to_string(p1 + offset); };
  const std::vector<std::string> history{id(0) + " PUT p-1 p-1", id(1) + " PUT p-2 p-2",
                                         id(2) + " PUT p-4 p-4", id(3) + " REMOVE p-2 -",
                                         id(4) + " PUT p-5 p-5"};
  EXPECT_EQ(streamedOps(first), history);
  EXPECT_EQ(streamedOps(second), history);
  EXPECT_EQ(first.data().lastOpId(), second.data().lastOpId());

  DevServerOptions seeded = options();
  seeded.databasePath = dir.file("seeded.sqlite").string();
  auto starting =
      std::async(std::launch::async, [&] { return std::make_unique<DevServer>(seeded); });
  DevServer one(seeded);
  const auto other = starting.get();
  // Each seeded row is one operation, logged once.
  std::int64_t rows = 0;
  for (const auto& [table, columns] : one.data().tables()) rows += one.data().rowCount(table);
  EXPECT_EQ(one.data().lastOpId(), rows);
  EXPECT_EQ(other->data().lastOpId(), rows);
}

// A server with the van's catalogue (putVanProductRows) and nothing else, every table in one
// bucket, for the tests that post bodies of operations.
DevServerOptions unseeded() {
  DevServerOptions empty = options();
  empty.seedPath.reset();
  return empty;
}

void defineOneBucket(ServerData& data) {
  std::vector<std::string> tables;
  for (const auto& [table, columns] : data.tables()) tables.push_back(table);
  data.defineBucket("global", 3, tables);
  putVanProductRows(data);
}

// The status and body of one mutations request with `ops`.
std::pair<int, std::string> postBody(Client& client, const std::vector<json>& ops) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = client.server.baseUrl() + "/api/commerce/mutations";
  request.headers = {{"Authorization", "Bearer access-1"}, {"Content-Type", "application/json"}};
  request.body = json{{"ops", ops}}.dump();
  const auto answer = client.main.run(client.http.sendRequest(request));
  return {answer.response.status, answer.body};
}

// A body the server stops taking midway (a server error at its movement, after it has applied
// the order) leaves none of it: no order, no lines, no stock taken, nothing logged or streamed.
// The device sends the same body again, and it is applied whole, the order included: an op id
// taken back with its body is not "applied before".
TEST(UploadBatchWholeOrNothing, ABodyStoppedMidwayLeavesNoneOfItAndItsRetryAppliesItWhole) {
  DevServer server(unseeded());
  defineOneBucket(server.data());
  Client client{server};
  const auto stock = [&] {
    return std::to_string(
               server.data().row("commerce_inventory_lots", "lot-p")->at("qty_remaining").get<int>()) +
           "/" + std::to_string(server.data().row("commerce_inventory", "inv-p")->at("qty").get<int>());
  };
  const json items = {{{"product_id", "p"}, {"quantity", 3}, {"unit_price", 2.5}, {"note", ""}}};
  const std::vector<json> body = {
      orderOp("create", "o-1",
              {{"customer_id", "shop"}, {"status", "confirmed"}, {"fulfillment_mode", "van"},
               {"note", ""}, {"items", items}}),
      saleOf("mv-1", "o-1", 3),
      {{"op_id", "customer"}, {"op", "PUT"}, {"type", "commerce_customers"}, {"id", "c-1"},
       {"data", {{"name", "Shop 1"}}}}};
  const auto loggedBefore = server.data().lastOpId();
  const auto streamedBefore = streamedOps(server);

  server.faults().set("mutation_op:commerce_inventory_movements", Fault::serverError, 1);
  EXPECT_EQ(postBody(client, body).first, 500);
  EXPECT_FALSE(server.data().hasRow("commerce_orders", "o-1"));
  EXPECT_EQ(server.data().rowCount("commerce_order_items"), 0);
  EXPECT_FALSE(server.data().hasRow("commerce_inventory_movements", "mv-1"));
  EXPECT_FALSE(server.data().hasRow("commerce_customers", "c-1"));
  EXPECT_EQ(stock(), "10/10");
  EXPECT_EQ(server.data().lastOpId(), loggedBefore);
  EXPECT_EQ(streamedOps(server), streamedBefore);

  const auto retried = postBody(client, body);
  ASSERT_EQ(retried.first, 200) << retried.second;
  const json answer = json::parse(retried.second);
  ASSERT_EQ(answer.at("results").size(), body.size());
  for (const auto& result : answer.at("results")) EXPECT_EQ(result["status"], "ok") << result;
  EXPECT_TRUE(server.data().hasRow("commerce_orders", "o-1"));
  EXPECT_EQ(server.data().idsWhere("commerce_order_items", "order_id", "o-1").size(), 1u);
  EXPECT_TRUE(server.data().hasRow("commerce_customers", "c-1"));
  EXPECT_EQ(stock(), "7/7");
}

// An operation that fails in the middle of a body, after some of its own writes (an order whose
// second line names no product), is answered "error" and takes back exactly its own writes: the
// operations before and after it are applied and logged, and nothing of the order is.
TEST(UploadBatchWholeOrNothing, AnOperationFailingMidwayTakesBackOnlyItsOwnWrites) {
  DevServer server(unseeded());
  defineOneBucket(server.data());
  Client client{server};
  const auto customer = [](const std::string& opId, const std::string& id) {
    return json{{"op_id", opId}, {"op", "PUT"}, {"type", "commerce_customers"}, {"id", id},
                {"data", {{"name", id}}}};
  };
  const json items = {{{"product_id", "p"}, {"quantity", 1}, {"unit_price", 2.5}, {"note", ""}},
                      {{"quantity", 1}, {"unit_price", 2.5}, {"note", ""}}};
  const auto loggedBefore = server.data().lastOpId();
  const auto results = postMutations(
      client, {customer("before", "c-1"),
               orderOp("broken", "o-1",
                       {{"customer_id", "shop"}, {"status", "pending"}, {"note", ""},
                        {"items", items}}),
               customer("after", "c-2")});
  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0]["status"], "ok");
  EXPECT_EQ(results[1]["status"], "error");
  EXPECT_EQ(results[1]["reason"], "missing text \"product_id\"");
  EXPECT_EQ(results[2]["status"], "ok");
  EXPECT_TRUE(server.data().hasRow("commerce_customers", "c-1"));
  EXPECT_TRUE(server.data().hasRow("commerce_customers", "c-2"));
  EXPECT_FALSE(server.data().hasRow("commerce_orders", "o-1"));
  EXPECT_EQ(server.data().rowCount("commerce_order_items"), 0);
  const auto streamed = streamedOps(server);
  ASSERT_GE(streamed.size(), 2u);
  EXPECT_EQ(server.data().lastOpId(), loggedBefore + 2);
  EXPECT_THAT(std::vector<std::string>(streamed.end() - 2, streamed.end()),
              ElementsAre(std::to_string(loggedBefore + 1) + " PUT c-1 c-1",
                          std::to_string(loggedBefore + 2) + " PUT c-2 c-2"));
}

// A mutations request with `ops`, as the device sends it.
engine::HttpRequest mutationsRequest(const DevServer& server, const std::vector<json>& ops) {
  engine::HttpRequest request;
  request.method = "POST";
  request.url = server.baseUrl() + "/api/commerce/mutations";
  request.headers = {{"Authorization", "Bearer access-1"}, {"Content-Type", "application/json"}};
  request.body = json{{"ops", ops}}.dump();
  return request;
}

// A van order of `qty` of "p" with its sale, as one body.
std::vector<json> vanOrderBody(const std::string& orderId, int qty = 3) {
  const json items = {{{"product_id", "p"}, {"quantity", qty}, {"unit_price", 2.5}, {"note", ""}}};
  return {orderOp("create-" + orderId, orderId,
                  {{"customer_id", "shop"}, {"status", "confirmed"}, {"fulfillment_mode", "van"},
                   {"note", ""}, {"items", items}}),
          saleOf("mv-" + orderId, orderId, qty)};
}

// The van's stock of "p": "<lot remaining>/<inventory count>".
std::string vanStock(DevServer& server) {
  return std::to_string(
             server.data().row("commerce_inventory_lots", "lot-p")->at("qty_remaining").get<int>()) +
         "/" + std::to_string(server.data().row("commerce_inventory", "inv-p")->at("qty").get<int>());
}

// What the data set holds of an order that must not change when its body is sent again: the
// order's row and its lines, each under its id.
json orderState(DevServer& server, const std::string& orderId) {
  json lines = json::array();
  for (const auto& id : server.data().idsWhere("commerce_order_items", "order_id", orderId)) {
    lines.push_back(*server.data().row("commerce_order_items", id));
  }
  return {{"order", server.data().row("commerce_orders", orderId).value_or(json())},
          {"lines", lines}};
}

// A body whose answer was lost is sent again: to the server that applied it, to a second server
// over the same file, or to a server started again on the file. Each operation applied before is
// answered "ok" without being applied again: nothing more is logged, the order keeps its row and
// its lines under their ids, and the stock is taken once. A per-operation fault armed then
// spares them, as for one server, and falls on the operation sent new with them.
TEST(AppliedOpIdsInTheFile, ABodySentAgainToAnyServerOverTheFileIsAnsweredAsApplied) {
  enum class Resent { toTheSameServer, toASecondServer, toARestartedServer };
  struct Case {
    const char* name;
    Resent to;
  };
  const std::vector<Case> cases = {{"the same server", Resent::toTheSameServer},
                                   {"a second server over the file", Resent::toASecondServer},
                                   {"a server started again on the file", Resent::toARestartedServer}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::TempDir dir;
    DevServerOptions fileOptions = unseeded();
    fileOptions.databasePath = dir.file("server.sqlite").string();
    auto first = std::make_unique<DevServer>(fileOptions);
    defineOneBucket(first->data());
    const std::vector<json> body = vanOrderBody("o-1");
    {
      Client client{*first};
      for (const auto& result : postMutations(client, body)) EXPECT_EQ(result["status"], "ok");
    }
    const auto logged = first->data().lastOpId();
    const json order = orderState(*first, "o-1");
    ASSERT_EQ(order["lines"].size(), 1u);
    ASSERT_EQ(vanStock(*first), "7/7");

    std::unique_ptr<DevServer> other;
    if (c.to == Resent::toASecondServer) other = std::make_unique<DevServer>(fileOptions);
    if (c.to == Resent::toARestartedServer) {
      first.reset();
      other = std::make_unique<DevServer>(fileOptions);
    }
    DevServer& server = other ? *other : *first;
    server.faults().set("mutation_op", Fault::opError, 1);
    std::vector<json> resent = body;
    resent.push_back({{"op_id", "customer"}, {"op", "PUT"}, {"type", "commerce_customers"},
                      {"id", "c-1"}, {"data", {{"name", "Shop 1"}}}});
    Client client{server};
    const auto results = postMutations(client, resent);
    ASSERT_EQ(results.size(), resent.size());
    for (std::size_t i = 0; i < body.size(); ++i) {
      EXPECT_EQ(results[i], json({{"op_id", body[i]["op_id"]}, {"status", "ok"}}));
    }
    EXPECT_EQ(results.back()["status"], "error") << "the fault falls on the new operation";
    EXPECT_EQ(server.data().lastOpId(), logged);
    EXPECT_EQ(orderState(server, "o-1"), order);
    EXPECT_EQ(vanStock(server), "7/7");
    EXPECT_FALSE(server.data().hasRow("commerce_customers", "c-1"));
  }
}

// The same body sent at once through two servers over one file, round after round: both answer
// every operation "ok", and it is applied once (one order line, one unit taken, its operations
// logged once).
TEST(AppliedOpIdsInTheFile, TheSameBodySentThroughTwoServersAtOnceIsAppliedOnce) {
  testing::TempDir dir;
  DevServerOptions fileOptions = unseeded();
  fileOptions.databasePath = dir.file("server.sqlite").string();
  DevServer first(fileOptions);
  defineOneBucket(first.data());
  DevServer second(fileOptions);

  // The operations one application of a body logs, measured on a server of its own.
  std::int64_t perBody = 0;
  {
    DevServer alone(unseeded());
    defineOneBucket(alone.data());
    Client client{alone};
    const auto before = alone.data().lastOpId();
    postMutations(client, vanOrderBody("o-0", 1));
    perBody = alone.data().lastOpId() - before;
    ASSERT_GT(perBody, 0);
  }

  constexpr int kRounds = 8;
  const auto before = first.data().lastOpId();
  std::barrier bothReady(2);
  std::vector<std::vector<std::string>> answers(2);
  const auto send = [&](DevServer& server, std::vector<std::string>& mine) {
    Client client{server};
    for (int round = 0; round < kRounds; ++round) {
      const auto request =
          mutationsRequest(server, vanOrderBody("o-" + std::to_string(round), 1));
      bothReady.arrive_and_wait();
      try {
        const auto answer = client.main.run(client.http.sendRequest(request));
        mine.push_back(std::to_string(answer.response.status) + " " + answer.body);
      } catch (const std::exception& error) {
        mine.push_back(error.what());
      }
    }
  };
  std::thread other([&] { send(second, answers[1]); });
  send(first, answers[0]);
  other.join();

  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string orderId = "o-" + std::to_string(round);
    const std::string ok =
        "200 " + json{{"results",
                       {{{"op_id", "create-" + orderId}, {"status", "ok"}},
                        {{"op_id", "op-mv-" + orderId}, {"status", "ok"}}}}}
                     .dump();
    EXPECT_EQ(answers[0][round], ok);
    EXPECT_EQ(answers[1][round], ok);
    EXPECT_EQ(first.data().idsWhere("commerce_order_items", "order_id", orderId).size(), 1u);
  }
  EXPECT_EQ(first.data().lastOpId() - before, perBody * kRounds);
  const std::string left = std::to_string(10 - kRounds);
  EXPECT_EQ(vanStock(first), left + "/" + left);
}

// Under apply_then_drop (set over HTTP, for one request) the server takes the body and commits
// it, then closes the connection without an answer: the client sees the connection lost, and the
// order, its lines and its sale are there. The same body sent again is answered "ok" for each
// operation and applied no second time; the switch was on for that one request.
TEST(ApplyThenDrop, TheBodyIsCommittedTheAnswerLostAndItsRetryIsAnsweredAsApplied) {
  DevServer server(unseeded());
  defineOneBucket(server.data());
  Client client{server};
  engine::HttpRequest set;
  set.method = "POST";
  set.url = server.baseUrl() + "/_dev/faults";
  set.body = R"({"route": "mutations", "fault": "apply_then_drop", "times": 1})";
  ASSERT_EQ(client.main.run(client.http.sendRequest(set)).response.status, 200);

  const std::vector<json> body = vanOrderBody("o-1");
  const auto before = server.data().lastOpId();
  try {
    const auto answer = client.main.run(client.http.sendRequest(mutationsRequest(server, body)));
    ADD_FAILURE() << "answered " << answer.response.status << " " << answer.body;
  } catch (const engine::http::HttpError& error) {
    EXPECT_EQ(error.kind(), engine::http::HttpError::Kind::connectionLost) << error.what();
  }
  const json order = orderState(server, "o-1");
  EXPECT_EQ(order["order"]["status"], "confirmed");
  EXPECT_EQ(order["lines"].size(), 1u);
  EXPECT_TRUE(server.data().hasRow("commerce_inventory_movements", "mv-o-1"));
  EXPECT_EQ(vanStock(server), "7/7");
  const auto logged = server.data().lastOpId();
  EXPECT_GT(logged, before);

  const auto results = postMutations(client, body);
  ASSERT_EQ(results.size(), body.size());
  for (std::size_t i = 0; i < body.size(); ++i) {
    EXPECT_EQ(results[i], json({{"op_id", body[i]["op_id"]}, {"status", "ok"}}));
  }
  EXPECT_EQ(server.data().lastOpId(), logged);
  EXPECT_EQ(orderState(server, "o-1"), order);
  EXPECT_EQ(vanStock(server), "7/7");
}

// Four writers, two on each of two servers over one file, putting, changing and removing rows at
// once: each write waits for the others' commits instead of being refused, and the file's log
// holds exactly the operations each writer made, in its order, under the op ids it was handed;
// every row stands with the state its last operation carries, and every row removed last is gone.
TEST(ServersWriteAtOnce, FourWritersThroughTwoServersLeaveEachRowWithExactlyItsOperations) {
  TwoServersOverOneFile servers;
  DevServer& first = servers.first;
  DevServer& second = servers.second;

  constexpr int kWriters = 4;
  constexpr int kRowsEach = 40;
  struct Written {
    std::int64_t opId;
    std::string text;  // "<op> <row id> <name>", as the log holds it
  };
  std::vector<std::vector<Written>> written(kWriters);
  std::vector<std::string> refused;
  std::mutex refusedMutex;
  std::vector<std::thread> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    writers.emplace_back([&, writer] {
      ServerData& data = (writer % 2 == 0 ? first : second).data();
      auto& mine = written[writer];
      try {
        for (int row = 0; row < kRowsEach; ++row) {
          const std::string id = "w" + std::to_string(writer) + "-" + std::to_string(row);
          for (const std::string& name : {id + " new", id + " changed"}) {
            mine.push_back({data.putRow("commerce_products", {{"id", id}, {"name", name}}),
                            "PUT " + id + " " + name});
          }
          if (row % 3 == 0) {
            mine.push_back({data.removeRow("commerce_products", id), "REMOVE " + id + " -"});
          }
        }
      } catch (const std::exception& error) {
        std::lock_guard lock(refusedMutex);
        refused.push_back("writer " + std::to_string(writer) + ": " + error.what());
      }
    });
  }
  for (auto& thread : writers) thread.join();
  EXPECT_THAT(refused, ::testing::IsEmpty());

  // What the file holds, read through a connection of its own.
  auto file = engine::RawSqliteConnection::open(servers.fileOptions.databasePath, SQLITE_OPEN_READONLY);
  const auto texts = [&](const std::string& sql) {
    auto statement = engine::NativeSqliteStatement::prepare(file.connection(), sql);
    std::vector<std::string> found;
    while (statement.step()) {
      found.push_back(reinterpret_cast<const char*>(sqlite3_column_text(statement.handle(), 0)));
    }
    return found;
  };
  std::map<std::int64_t, std::string> logged;
  for (const auto& line :
       texts("SELECT op_id || ' ' || op || ' ' || row_id || ' ' || "
             "coalesce(json_extract(data, '$.name'), '-') FROM sync_ops ORDER BY op_id")) {
    const auto space = line.find(' ');
    logged[std::stoll(line.substr(0, space))] = line.substr(space + 1);
  }
  std::size_t operations = 0;
  std::set<std::string> standing;
  for (int writer = 0; writer < kWriters; ++writer) {
    SCOPED_TRACE("writer " + std::to_string(writer));
    std::int64_t previous = 0;
    for (const auto& write : written[writer]) {
      EXPECT_EQ(logged[write.opId], write.text) << "op " << write.opId;
      EXPECT_GT(write.opId, previous) << "a writer's operations are logged in its order";
      previous = write.opId;
    }
    operations += written[writer].size();
    for (int row = 0; row < kRowsEach; ++row) {
      const std::string id = "w" + std::to_string(writer) + "-" + std::to_string(row);
      if (row % 3 != 0) standing.insert(id + " " + id + " changed");
    }
  }
  EXPECT_EQ(logged.size(), operations) << "no operation without its write";
  const auto rows = texts("SELECT id || ' ' || name FROM commerce_products");
  EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()), standing) << "every row with the state of its last operation";
  EXPECT_EQ(first.data().lastOpId(), second.data().lastOpId());
  EXPECT_EQ(streamedOps(first), streamedOps(second));
}

TEST(DevServerSyncStream, CancellingABlockedReadReturnsAtOnceAndTheServerSeesTheClose) {
  // No keepalive comes within twice the tests' wait limit, nor the request's time-out within it:
  // a read the cancel missed would wait for one of them.
  DevServer server(options(2 * dz::testing::waitLimit()));
  Client client{server};
  auto lines = client.open(client.streamRequest());
  client.untilComplete(*lines);
  ASSERT_EQ(server.openStreams(), 1);

  // Named: the coroutine runs after this statement, and it reads the lambda's captures.
  auto read = [&]() -> asio::awaitable<void> {
    co_await lines->next();  // nothing comes
    ADD_FAILURE() << "the read should have been cancelled";
  };
  auto reader = engine::spawnTask(client.main.executor(), read());
  client.main.run([&]() -> asio::awaitable<void> {
    co_await engine::sleep(milliseconds(100));
    const auto cancelledAt = std::chrono::steady_clock::now();
    reader.cancel();
    EXPECT_THROW(co_await reader.join(), engine::CancellationError);
    EXPECT_LT(std::chrono::steady_clock::now() - cancelledAt, dz::testing::waitLimit() / 2);
  }());
  EXPECT_TRUE(server.waitForOpenStreams(0, dz::testing::waitLimit()));
}

// The request's timeout bounds every step of the stream, the first checkpoint's lines included:
// over an empty data set they are a few short lines, which a loaded machine (a sanitizer build,
// stretched by its scale) sends well within the bound; the idle read that follows would wait for
// the keepalive (a minute). The test takes the bound's time.
TEST(DevServerSyncStream, AReadThatWaitsLongerThanTheTimeOutFails) {
  DevServerOptions empty = options();
  empty.seedPath = std::nullopt;
  DevServer server(empty);
  Client client{server};
  auto lines = client.open(
      client.streamRequest(json::array(), milliseconds(2000) * dz::testing::timeoutScale()));
  client.untilComplete(*lines);
  try {
    client.main.run(lines->next());
    ADD_FAILURE() << "the idle read should time out";
  } catch (const engine::http::HttpError& error) {
    EXPECT_EQ(error.kind(), engine::http::HttpError::Kind::timedOut);
  }
}

TEST(DevServerFaults, EachSwitchIsObservableByTheClient) {
  DevServer server(options());
  Client client{server};
  const std::string url = server.baseUrl() + "/sync/stream";
  const std::string wrongType =
      "Invalid sync lines response, (expected application/x-ndjson, got application/json";
  struct Case {
    Fault fault;
    std::string error;  // "" when the stream opens
    bool unauthorized;
    int status;  // of the response carried by a content-type error
  };
  // A JSON error answer fails on its content type first; the status travels in the error.
  const std::vector<Case> cases = {
      {Fault::unauthorizedNdjson, "POST " + url + " failed with status code 401", true, 0},
      {Fault::unauthorizedJson, wrongType, true, 401},
      {Fault::wrongContentType, wrongType, false, 200},
      {Fault::serverError, wrongType, false, 500},
      {Fault::malformedLine, "", false, 0},
      {Fault::dropStream, "", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.fault));
    server.faults().set("sync_stream", c.fault, 1);
    bool unauthorized = false;
    try {
      auto lines = client.open(client.streamRequest(), &unauthorized);
      EXPECT_EQ(c.error, "");
      client.next(*lines);  // token_expires_in
      if (c.fault == Fault::malformedLine) {
        EXPECT_FALSE(json::accept(client.main.run(lines->next())->contents));
      } else {
        EXPECT_TRUE(client.next(*lines).contains("checkpoint"));
        try {
          while (client.main.run(lines->next())) {
          }
          ADD_FAILURE() << "the dropped stream should fail";
        } catch (const engine::http::HttpError& error) {
          EXPECT_EQ(error.kind(), engine::http::HttpError::Kind::connectionLost);
        }
      }
    } catch (const engine::UnexpectedResponseError& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
      EXPECT_EQ(error.response.status, c.status);
    } catch (const std::exception& error) {
      EXPECT_EQ(std::string(error.what()), c.error);
    }
    EXPECT_EQ(unauthorized, c.unauthorized);
  }
  // Each switch was on for one request: the next stream is whole again.
  auto lines = client.open(client.streamRequest());
  client.next(*lines);
  EXPECT_GT(countOps(client.untilComplete(*lines)), 0u);
}

TEST(DevServerFaults, SwitchesAreSetOverHttpAndTokensAreChecked) {
  DevServer server(options());
  Client client{server};
  engine::HttpRequest set;
  set.method = "POST";
  set.url = server.baseUrl() + "/_dev/faults";
  set.body = R"({"route": "write_checkpoint", "fault": "server_error"})";
  EXPECT_EQ(client.main.run(client.http.sendRequest(set)).response.status, 200);
  auto checkpoint = engine::makeWriteCheckpointRequest(client.credentials(), "c", kUserAgent);
  EXPECT_EQ(client.main.run(client.http.sendRequest(checkpoint)).response.status, 500);
  EXPECT_EQ(client.main.run(client.http.sendRequest(checkpoint)).response.status, 500);
  set.method = "DELETE";
  set.body.reset();
  client.main.run(client.http.sendRequest(set));
  EXPECT_EQ(client.main.run(client.http.sendRequest(checkpoint)).response.status, 200);

  // Without a token, or with one the server does not know.
  auto options = devserver::DevServerOptions{};
  options.syncTokens = {"only-this"};
  DevServer strict(options);
  Client stranger{strict};
  auto stream = stranger.streamRequest();
  EXPECT_EQ(stranger.main.run(stranger.http.sendRequest(stream)).response.status, 401);
  stream.headers.erase(stream.headers.begin());
  EXPECT_EQ(stranger.main.run(stranger.http.sendRequest(stream)).response.status, 401);
  strict.allowSyncToken(kToken);
  checkpoint = engine::makeWriteCheckpointRequest(stranger.credentials(), "c", kUserAgent);
  EXPECT_EQ(stranger.main.run(stranger.http.sendRequest(checkpoint)).response.status, 200);
}

TEST(DevServerRecording, RecordsTheHeadersAndBodiesClientsSend) {
  DevServer server(options());
  Client client{server};
  const auto request = client.streamRequest();
  auto lines = client.open(request);
  client.next(*lines);

  const auto recorded = server.recorder().matching("/sync/stream");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].method, "POST");
  EXPECT_EQ(recorded[0].header("Authorization"), "Token " + kToken);
  EXPECT_EQ(recorded[0].header("User-Agent"), kUserAgent);
  EXPECT_EQ(recorded[0].header("Content-Type"), "application/json");
  EXPECT_EQ(recorded[0].header("Accept"), "application/x-ndjson");
  EXPECT_EQ(recorded[0].body, *request.body);

  engine::HttpRequest list;
  list.url = server.baseUrl() + "/_dev/requests";
  const auto all = json::parse(client.main.run(client.http.sendRequest(list)).body);
  ASSERT_EQ(all.size(), 2u);  // the stream, then this request itself
  EXPECT_EQ(all[0]["target"], "/sync/stream");
  EXPECT_EQ(all[1]["method"], "GET");
  // Neither answered whole when listed: the stream goes on, the list was being written.
  EXPECT_EQ(all[0]["status"], 0);
  EXPECT_EQ(all[1]["status"], 0);

  // A request carries the status of its answer once the server has finished it: a refusal the
  // fault switch played, and the list.
  server.faults().set("write_checkpoint", Fault::serverError, 1);
  client.main.run(client.http.sendRequest(
      engine::makeWriteCheckpointRequest(client.credentials(), "client-1", kUserAgent)));
  const auto answeredWith = [&](const std::string& path, int status) {
    return dz::testing::pollUntil(
        [&] {
          const auto found = server.recorder().matching(path);
          return !found.empty() && found.back().status == status;
        },
        [] {}, path);
  };
  EXPECT_TRUE(answeredWith("/write-checkpoint2.json", 500));
  EXPECT_TRUE(answeredWith("/_dev/requests", 200));
  EXPECT_EQ(server.recorder().matching("/sync/stream").at(0).status, 0);
}

TEST(DevServerCheckpoint, WriteCheckpointsGrowPerClientAndNeedAClientId) {
  DevServer server(options());
  Client client{server};
  auto ask = [&](const std::string& clientId) {
    auto result = client.main.run(client.http.sendRequest(
        engine::makeWriteCheckpointRequest(client.credentials(), clientId, kUserAgent)));
    return std::pair(result.response.status, result.body);
  };
  EXPECT_EQ(ask("a").second, R"({"data":{"write_checkpoint":"1"}})");
  EXPECT_EQ(ask("a").second, R"({"data":{"write_checkpoint":"2"}})");
  EXPECT_EQ(ask("b").second, R"({"data":{"write_checkpoint":"1"}})");
  EXPECT_EQ(ask("").first, 400);
  EXPECT_EQ(server.data().writeCheckpoint("a"), 2);
}

}  // namespace
}  // namespace dz::devserver

namespace dz::devserver {
namespace {

// The whole road of the seeded data: the real core asks for the stream, the devserver serves it,
// the core applies every line to a database with the app's schema.
TEST(DevServerEndToEnd, TheSyncCoreAppliesTheSeededStreamToTheAppTables) {
  using Args = engine::DarireruControlArguments;
  DevServer server(options());
  store::test::StoreDatabase local;
  auto control = [&](Args arguments) {
    return local.read(
        [&](engine::ConnectionContext& context) { return engine::control(context, arguments); });
  };
  auto has = [](const std::vector<engine::Instruction>& instructions, auto kind) {
    for (const auto& instruction : instructions) {
      if (std::holds_alternative<decltype(kind)>(instruction.value)) return true;
    }
    return false;
  };

  engine::StartSyncIteration start;
  start.schema = store::buildSyncSchema();
  std::optional<engine::JsonValue::Object> request;
  for (const auto& instruction : control(Args::start(start))) {
    if (auto* establish =
            std::get_if<engine::Instruction::EstablishSyncStream>(&instruction.value)) {
      request = establish->request;
    }
  }
  ASSERT_TRUE(request);
  json body = json::object();
  for (const auto& [key, value] : *request) body[key] = value;

  Client client{server};
  auto lines =
      client.open(engine::makeSyncStreamRequest(client.credentials(), kUserAgent, body.dump()));
  control(Args::connectionEstablished());
  bool complete = false;
  while (!complete) {
    auto line = client.main.run(lines->next());
    ASSERT_TRUE(line) << "the stream ended before the checkpoint was applied";
    complete = has(control(Args::textLine(line->contents)), engine::Instruction::DidCompleteSync{});
  }

  for (const auto& [table, columns] : server.data().tables()) {
    EXPECT_EQ(local.count(table), server.data().rowCount(table)) << table;
  }
  EXPECT_EQ(local.text("SELECT name FROM commerce_locations WHERE id = 'loc-van-1'"),
            "\xD9\x81\xD8\xA7\xD9\x86 1");  // فان 1
  EXPECT_EQ(local.count("ks_crud"), 0);
  const auto recorded = server.recorder().matching("/sync/stream");
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(json::parse(recorded[0].body)["client_id"], local.text("SELECT darireru_client_id()"));
}

}  // namespace
}  // namespace dz::devserver
