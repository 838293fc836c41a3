// An order placed in the store travels the whole road: the sync client's upload loop hands it
// to the connector, the connector posts it to the development server, the server applies it and
// hands out a write checkpoint, and the sync stream brings the server's state back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>

#include "devserver/fault_switches.h"
#include "devserver/mutation_apply.h"
#include "devserver/van_product_rows.h"
#include "engine/db/darireru_error.h"

#include "engine/async/sleep.h"
#include "engine/async/task_handle.h"
#include "engine/db/connect_options.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/sync/sync_connect.h"
#include "services/connector/testing/connector_test_support.h"
#include "services/connector/testing/read_hooked_database.h"
#include "store/commerce_store.h"
#include "testing/wait_limit.h"

namespace dz::services::connector {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

class OrderRoundTrip : public test::ConnectorTest {
 protected:
  OrderRoundTrip() {
    devserver::putVanProductRows(server().data());
  }

  std::shared_ptr<engine::DarireruDatabaseImpl> database() {
    return std::dynamic_pointer_cast<engine::DarireruDatabaseImpl>(store().db());
  }

  // Connects with short throttle and retry delays, so the test waits for the road, not for
  // pauses.
  void connect() {
    run(engine::connect(database(), connector(),
                        engine::ConnectOptions(engine::ConnectOptions::Seconds(0.01),
                                               engine::ConnectOptions::Seconds(0.05))));
  }

  // Runs the test's executor until `done` holds; false when the tests' wait limit passes first.
  bool waitUntil(const std::function<bool()>& done) {
    return run([](std::function<bool()> done) -> boost::asio::awaitable<bool> {
      const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
      while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) co_return false;
        co_await engine::sleep(5ms);
      }
      co_return true;
    }(done));
  }

  // A confirmed van order of 3 "p" taken from the van's lot, as the app places it.
  void placeOrder(const std::string& id) {
    store::NewOrder order;
    order.orderId = id;
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = "confirmed";
    order.note = "عاجل";
    order.createdBy = "rep-1";
    order.fulfillmentMode = "van";
    order.items = {{"p", 3, 2.5, ""}};
    order.lineSources = {{"p", "van"}};
    order.salePlans = {{"mv-" + id, "op-" + id, "p", "van", 3, id, {{"lot-p", 3, 1.5}}}};
    run(store().db()->writeTransaction(
        [&](engine::Transaction& tx) { store::CommerceStore::placeOrder(tx, order); }));
  }

  // The local row of `table` as a JSON object with its stored types, like ServerData::row; null
  // when there is none.
  json localRow(const std::string& table, const std::string& id) {
    std::string fields = "'id', id";
    for (const auto& column : server().data().tables().at(table)) {
      fields += ", '" + column + "', " + column;
    }
    const auto rows = texts("SELECT json_object(" + fields + ") FROM " + table +
                            " WHERE id = '" + id + "'");
    return rows.empty() ? json() : json::parse(rows.front());
  }

  std::string clientId() { return text("SELECT darireru_client_id()"); }
  std::int64_t localTarget() {
    return std::stoll(text("SELECT target_op FROM ks_buckets WHERE name = '$local'"));
  }
  std::int64_t localLastOp() {
    return std::stoll(text("SELECT last_op FROM ks_buckets WHERE name = '$local'"));
  }
};

TEST_F(OrderRoundTrip, APlacedOrderReachesThePlatformAndComesBackAsTheServersState) {
  connect();
  run(database()->waitForFirstSync());
  ASSERT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-p'"), "10");

  placeOrder("o-1");
  const auto checkpointApplied = [&] {
    const auto checkpoint = server().data().writeCheckpoint(clientId());
    return count("ks_crud") == 0 && checkpoint && localTarget() == *checkpoint &&
           localLastOp() >= *checkpoint && localRow("commerce_orders", "o-1") ==
                                               server().data().row("commerce_orders", "o-1");
  };
  ASSERT_TRUE(waitUntil(checkpointApplied));

  const auto creates = lastSentOps();
  ASSERT_FALSE(creates.empty());
  EXPECT_EQ(creates[0]["type"], "commerce_orders");
  EXPECT_EQ(creates[0]["data"]["status"], "confirmed");
  const auto serverOrder = server().data().row("commerce_orders", "o-1");
  ASSERT_TRUE(serverOrder);
  EXPECT_EQ(serverOrder->at("note"), "عاجل");
  EXPECT_EQ(localRow("commerce_orders", "o-1"), *serverOrder);
  // The platform gives the lines ids of its own; the local lines are then the server's lines,
  // the ones written locally gone.
  const auto serverLines = server().data().idsWhere("commerce_order_items", "order_id", "o-1");
  ASSERT_EQ(serverLines.size(), 1u);
  const auto line = server().data().row("commerce_order_items", serverLines[0]);
  EXPECT_EQ(line->at("product_id"), "p");
  EXPECT_EQ(line->at("quantity"), 3);
  EXPECT_EQ(line->at("unit_price"), 2.5);
  EXPECT_EQ(texts("SELECT id FROM commerce_order_items WHERE order_id = 'o-1'"), serverLines);
  EXPECT_EQ(localRow("commerce_order_items", serverLines[0]), *line);
  // The sale's stock rows are the server's, which derives them from the movement.
  EXPECT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-p'"), "7");
  EXPECT_EQ(localRow("commerce_inventory_lots", "lot-p"),
            server().data().row("commerce_inventory_lots", "lot-p"));
  const auto serverSlices =
      server().data().idsWhere("commerce_inventory_lot_consumptions", "movement_id", "mv-o-1");
  EXPECT_EQ(texts("SELECT id FROM commerce_inventory_lot_consumptions "
                  "WHERE movement_id = 'mv-o-1' ORDER BY id"),
            serverSlices);
  EXPECT_EQ(texts("SELECT lot_id || ':' || qty FROM commerce_inventory_lot_consumptions "
                  "WHERE movement_id = 'mv-o-1'"),
            std::vector<std::string>{"lot-p:3"});
  EXPECT_TRUE(server().data().row("commerce_inventory_movements", "mv-o-1"));
  EXPECT_EQ(localLastOp(), localTarget()) << "'$local' holds the write checkpoint";

  const auto status = store().db()->currentStatus();
  EXPECT_TRUE(status->hasSynced());
  EXPECT_FALSE(status->anyError()) << engine::errorDescription(status->anyError());
  EXPECT_EQ(count("commerce_upload_deadletter"), 0);
  run(store().db()->disconnect());
}

// The platform refuses the order's create: the refusal is set aside for the sync panel, and the
// order stays on the device with its lines, though no bucket of the platform holds it when the
// next checkpoint is applied.
TEST_F(OrderRoundTrip, AnOrderWhoseCreateThePlatformRefusesStaysOnTheDevice) {
  connect();
  run(database()->waitForFirstSync());
  server().faults().set("mutation_op:commerce_orders", devserver::Fault::opError, 1);
  placeOrder("o-1");
  ASSERT_TRUE(waitUntil([&] {
    const auto checkpoint = server().data().writeCheckpoint(clientId());
    return count("ks_crud") == 0 && count("commerce_upload_deadletter") == 1 && checkpoint &&
           localTarget() == *checkpoint && localLastOp() >= *checkpoint;
  }));
  EXPECT_FALSE(server().data().row("commerce_orders", "o-1"));
  EXPECT_EQ(texts("SELECT status FROM commerce_orders WHERE id = 'o-1'"),
            std::vector<std::string>{"confirmed"});
  EXPECT_EQ(texts("SELECT product_id || ':' || quantity FROM commerce_order_items "
                  "WHERE order_id = 'o-1'"),
            std::vector<std::string>{"p:3"});
  EXPECT_EQ(texts("SELECT entity_id FROM commerce_upload_deadletter"),
            std::vector<std::string>{"o-1"});
  run(store().db()->disconnect());
}

class CancelInFlightCreate : public OrderRoundTrip {};

// An order cancelled while the upload of its create waits for the platform's answer counts as
// uploaded: the cancel is recorded (the order is not deleted with its queued entries) and sent
// after the create, so the platform ends with the order cancelled and its stock given back.
TEST_F(CancelInFlightCreate, IsRecordedAndSentAfterTheCreate) {
  // The platform takes the operations as the development server does, but holds its answer to
  // the first request until the test lets it go.
  auto received = std::make_shared<std::atomic<bool>>(false);
  auto release = std::make_shared<std::atomic<bool>>(false);
  auto& platform = server();
  platform.router().add(
      "POST", "/api/commerce/mutations",
      [&platform, received, release](devserver::RouteContext& context) -> boost::asio::awaitable<void> {
        *received = true;
        while (!*release) co_await engine::sleep(2ms);
        json results = json::array();
        const json body = json::parse(context.request.body());
        for (const auto& op : body.at("ops")) {
          platform.data().inTransaction([&] {
            devserver::applyMutation(platform.data(), op, {"2024-06-01T08:00:00Z", "rep-1"});
          });
          results.push_back({{"op_id", op.at("op_id")}, {"status", "ok"}});
        }
        platform.notifyChanged();
        std::string answer = json{{"results", std::move(results)}}.dump();
        co_await context.respondJson(200, std::move(answer));
      });

  // The van's stock comes from the platform first.
  connect();
  run(database()->waitForFirstSync());
  run(store().db()->disconnect());

  placeOrder("o-1");
  const auto uploader = connector();
  auto uploading = engine::spawnTask(main().executor(), uploader->uploadData(*store().db()));
  ASSERT_TRUE(waitUntil([&] { return received->load(); }));
  run(store().cancelOrder("o-1"));
  EXPECT_EQ(texts("SELECT status FROM commerce_orders WHERE id = 'o-1'"),
            std::vector<std::string>{"cancelled"});
  *release = true;
  run(uploading.join());
  ASSERT_TRUE(server().data().row("commerce_orders", "o-1")) << "the create reached the platform";

  for (int pass = 0; pass < 5 && count("ks_crud") > 0; ++pass) upload();
  EXPECT_EQ(count("ks_crud"), 0);
  const auto order = server().data().row("commerce_orders", "o-1");
  ASSERT_TRUE(order);
  EXPECT_EQ(order->at("status"), "cancelled");
  EXPECT_EQ(server().data().row("commerce_inventory_lots", "lot-p")->at("qty_remaining"), 10);
  EXPECT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-p'"), "10");
}

class CancelAsItsUploadBegins : public OrderRoundTrip {};

// A cancel that lands as the upload of the order's create begins, after any one of the upload's
// reads (the queue's head, the body kept for it, the body built from the rows, ...), never
// leaves a write set aside: building a body writes nothing of its own, and a body the cancel
// overtook is thrown away whole. The order then goes up and is cancelled on both sides, or is
// deleted on the device and never sent; either way the stock is back.
TEST_F(CancelAsItsUploadBegins, AfterAnyReadOfTheUploadNothingIsSetAside) {
  connect();
  run(database()->waitForFirstSync());
  run(store().db()->disconnect());

  // The first upload of the create reads three times before it keeps its body and sends it.
  for (int at = 1; at <= 3; ++at) {
    SCOPED_TRACE("the cancel after read " + std::to_string(at));
    const std::string id = "o-" + std::to_string(at);
    placeOrder(id);
    bool cancelled = false;
    const auto hooked = std::make_shared<test::ReadHookedDatabase>(
        store().db(), [&](int n) -> boost::asio::awaitable<void> {
          if (n != at || cancelled) co_return;
          cancelled = true;
          co_await store().cancelOrder(id);
        });
    for (int pass = 0; pass < 6 && count("ks_crud") > 0; ++pass) {
      run(connector()->uploadData(*hooked));
    }
    ASSERT_TRUE(cancelled) << "the upload took fewer reads";
    EXPECT_EQ(count("ks_crud"), 0);
    EXPECT_THAT(deadLetters(), ::testing::IsEmpty());
    const auto local = texts("SELECT status FROM commerce_orders WHERE id = '" + id + "'");
    const auto remote = server().data().row("commerce_orders", id);
    if (local.empty()) {
      EXPECT_FALSE(remote) << "deleted on the device before it was sent";
    } else {
      EXPECT_EQ(local, std::vector<std::string>{"cancelled"});
      ASSERT_TRUE(remote);
      EXPECT_EQ(remote->at("status"), "cancelled");
    }
    EXPECT_EQ(server().data().row("commerce_inventory_lots", "lot-p")->at("qty_remaining"), 10);
    EXPECT_EQ(text("SELECT qty_remaining FROM commerce_inventory_lots WHERE id = 'lot-p'"), "10");
  }
}

}  // namespace
}  // namespace dz::services::connector
