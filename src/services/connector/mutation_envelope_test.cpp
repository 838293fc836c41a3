#include "services/connector/mutation_envelope.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/log_capture.h"
#include "services/connector/testing/connector_test_support.h"

namespace dz::services::connector {
namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MutationEnvelope : public test::ConnectorTest {
 protected:
  // The operations of the head transaction as {"op", "type", "id", "data"} (op ids left out).
  std::vector<json> headOps() {
    std::vector<json> ops;
    for (const auto& operation : headEnvelope().operations) {
      json op = operation.toJson();
      EXPECT_FALSE(op["op_id"].get<std::string>().empty());
      op.erase("op_id");
      ops.push_back(std::move(op));
    }
    return ops;
  }

  json orderData(const std::string& id) {
    auto op = run(orderOperation(id, false, *store().db()));
    return op ? op->data : json();
  }
};

TEST_F(MutationEnvelope, AllowListedRowsSendTheirTypedCurrentStateWithoutNulls) {
  script({"INSERT INTO commerce_products (id, name, brand, category_key, packaging, unit, abbr,"
          " barcode, image_path) VALUES ('p-1', 'زيت', NULL, 'oil', 'box', 'pc', '', NULL,"
          " 'x.jpg')",
          "INSERT INTO commerce_product_prices (id, product_id, price, min_price)"
          " VALUES ('pp-1', 'p-1', 12.5, 10)",
          "INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method, note,"
          " created_by, number, order_id) VALUES ('pay-1', 'c-1', '2024-05-01', 20, 'cash', '',"
          " 'rep-1', 12, NULL)",
          "INSERT INTO commerce_categories (id, key, name, color_l, color_c, color_h)"
          " VALUES ('cat-1', 'oil', 'زيوت', 0.5, 0.1, 200)"});
  // The queued values are never sent: the row changed after it was queued.
  exec("UPDATE commerce_products SET name = 'زيت زيتون' WHERE id = 'p-1'");
  EXPECT_THAT(
      headOps(),
      ElementsAre(
          json{{"op", "PUT"}, {"type", "commerce_products"}, {"id", "p-1"},
               {"data",
                {{"name", "زيت زيتون"}, {"category_key", "oil"}, {"packaging", "box"},
                 {"unit", "pc"}, {"abbr", ""}}}},
          json{{"op", "PUT"}, {"type", "commerce_product_prices"}, {"id", "pp-1"},
               {"data", {{"product_id", "p-1"}, {"price", 12.5}}}},
          json{{"op", "PUT"}, {"type", "commerce_payments"}, {"id", "pay-1"},
               {"data",
                {{"customer_id", "c-1"}, {"payment_date", "2024-05-01"}, {"amount", 20.0},
                 {"method", "cash"}, {"note", ""}}}},
          json{{"op", "PUT"}, {"type", "commerce_categories"}, {"id", "cat-1"},
               {"data",
                {{"key", "oil"}, {"name", "زيوت"}, {"color_l", 0.5}, {"color_c", 0.1},
                 {"color_h", 200.0}}}}));
}

TEST_F(MutationEnvelope, APatchSendsTheWholeAllowListedRow) {
  exec("INSERT INTO commerce_customers (id, name, area, address, phone, contact,"
       " pricing_tier_key, since, route_id, assigned_agent_id, color_l, color_c, color_h)"
       " VALUES ('c-1', 'n', 'a', 'ad', 'ph', 'co', 't', '2020-01-01', 'r', 'ag', 0.1, 0.2, 3)");
  markUploaded();
  exec("UPDATE commerce_customers SET phone = '0555' WHERE id = 'c-1'");
  const auto ops = headOps();
  ASSERT_EQ(ops.size(), 1u);
  EXPECT_EQ(ops[0]["op"], "PUT");
  EXPECT_EQ(ops[0]["data"].size(), 12u);
  EXPECT_EQ(ops[0]["data"]["phone"], "0555");
  EXPECT_EQ(ops[0]["data"]["color_h"], 3.0);
}

TEST_F(MutationEnvelope, DeletionsAndTablesThePlatformDoesNotTake) {
  // Inserted and deleted in one transaction: only the deletion is sent.
  script({"INSERT INTO commerce_products (id, name) VALUES ('p-9', 'x')",
          "DELETE FROM commerce_products WHERE id = 'p-9'"});
  EXPECT_THAT(headOps(), ElementsAre(json{{"op", "DELETE"},
                                          {"type", "commerce_products"},
                                          {"id", "p-9"},
                                          {"data", json::object()}}));
  markUploaded();

  order("o-1", "status", "'confirmed'");
  script({"INSERT INTO commerce_inventory_movements (id, type, qty) VALUES ('m-1', 'sale', 1)",
          "INSERT INTO commerce_inventory (id, product_id, location_id, qty)"
          " VALUES ('i-1', 'p-1', 'van', 3)",
          "INSERT INTO commerce_routes (id, name) VALUES ('r-1', 'north')"});
  markUploaded();
  script({"DELETE FROM commerce_orders WHERE id = 'o-1'",
          "DELETE FROM commerce_inventory_movements WHERE id = 'm-1'",
          "UPDATE commerce_inventory SET qty = 2", "UPDATE commerce_routes SET name = 'south'",
          "DELETE FROM commerce_order_items"});
  EXPECT_THAT(headOps(), IsEmpty());
}

// One row per kind of order operation: the control columns choose it, the first match wins.
struct OrderKindCase {
  const char* name;
  const char* columns;  // status, edited, lifecycle_op, manifest_op, delivery_date, loaded
  json expected;        // the data, or only its kind key for edit and create
};

TEST_F(MutationEnvelope, OrderKindPrecedence) {
  const std::vector<OrderKindCase> cases = {
      {"cancelled beats edited", "'cancelled', 1, 'confirm', 'load', NULL, 'van'",
       {{"cancel", true}}},
      {"edited beats confirm", "'confirmed', 1, 'confirm', NULL, NULL, NULL", {{"edit", true}}},
      {"edited beats load", "'confirmed', 1, NULL, 'load', NULL, 'van'", {{"edit", true}}},
      {"confirm", "'confirmed', 0, 'confirm', 'load', NULL, 'van'", {{"confirm", true}}},
      {"deliver without a date", "'delivered', NULL, 'deliver', 'unload', '', NULL",
       {{"deliver", true}}},
      {"deliver with its date", "'delivered', 0, 'deliver', NULL, '2024-06-02', NULL",
       {{"deliver", true}, {"delivery_date", "2024-06-02"}}},
      {"load with its van", "'confirmed', 0, NULL, 'load', NULL, 'van-7'",
       {{"load", true}, {"loaded_location_id", "van-7"}}},
      {"load without a van", "'confirmed', 0, NULL, 'load', NULL, ''", {{"load", true}}},
      {"unload", "'confirmed', 0, NULL, 'unload', NULL, NULL", {{"unload", true}}},
      {"an unknown action is a create", "'pending', 0, 'ship', 'drop', NULL, NULL",
       {{"status", "pending"}}},
      {"no action is a create", "'confirmed', NULL, NULL, NULL, NULL, NULL",
       {{"status", "confirmed"}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string id = "o-" + std::to_string(++n);
    order(id, "status, edited, lifecycle_op, manifest_op, delivery_date, loaded_location_id",
          c.columns);
    const json data = orderData(id);
    if (c.expected.contains("edit") || c.expected.contains("status")) {
      const auto key = c.expected.begin().key();
      EXPECT_EQ(data[key], c.expected[key]) << c.name << ": " << data.dump();
      EXPECT_TRUE(data.contains("items")) << c.name;
    } else {
      EXPECT_EQ(data, c.expected) << c.name;
    }
  }
}

TEST_F(MutationEnvelope, CreateAndEditDataWithTheirDefaults) {
  order("o-new", "customer_id, order_date, status, paid, discount, note, supersedes_order_id",
        "'c-1', '2024-06-01', 'confirmed', 1, 2.5, NULL, ''",
        {"'p-2', 1, NULL, NULL", "'p-1', 4, 3.25, 'n'"});
  EXPECT_EQ(orderData("o-new"),
            (json{{"customer_id", "c-1"},
                  {"order_date", "2024-06-01"},
                  {"status", "confirmed"},
                  {"paid", true},
                  {"discount", 2.5},
                  {"note", ""},
                  {"fulfillment_mode", "van"},
                  {"items",
                   {{{"product_id", "p-2"}, {"quantity", 1}, {"unit_price", 0.0}, {"note", ""}},
                    {{"product_id", "p-1"},
                     {"quantity", 4},
                     {"unit_price", 3.25},
                     {"note", "n"}}}}}));

  order("o-sup", "status, supersedes_order_id, fulfillment_mode, delivery_date, loaded_location_id",
        "'pending', 'o-old', 'delivery', '2024-07-01', 'van-1'");
  const json supersedes = orderData("o-sup");
  EXPECT_EQ(supersedes["supersedes_order_id"], "o-old");
  EXPECT_EQ(supersedes["fulfillment_mode"], "delivery");
  EXPECT_EQ(supersedes["delivery_date"], "2024-07-01");
  EXPECT_EQ(supersedes["loaded_location_id"], "van-1");
  EXPECT_FALSE(supersedes.contains("edited") || supersedes.contains("number"));

  order("o-edit", "status, edited, note, discount", "'confirmed', 1, NULL, NULL");
  EXPECT_EQ(orderData("o-edit"),
            (json{{"edit", true},
                  {"discount", 0.0},
                  {"note", ""},
                  {"items",
                   {{{"product_id", "p-1"},
                     {"quantity", 2},
                     {"unit_price", 3.5},
                     {"note", "n"}}}}}));
}

TEST_F(MutationEnvelope, PendingActionsFollowTheirOrderInTheSameBody) {
  order("o-1", "status, lifecycle_op, manifest_op", "'delivered', 'deliver', 'unload'");
  order("o-2", "status, manifest_op, loaded_location_id", "'confirmed', 'load', 'van-1'");
  // A confirm recorded after an edit: the edit wins the kind, the confirm still goes out.
  order("o-3", "status, edited, lifecycle_op, manifest_op, loaded_location_id",
        "'confirmed', 1, 'confirm', 'load', 'van-2'");
  const auto kinds = [&] {
    std::vector<std::string> result;
    const auto envelope = headEnvelope();
    for (const auto& op : envelope.operations) result.push_back(op.id + " " + op.data.dump());
    markUploaded();
    return result;
  };
  exec("DELETE FROM ks_crud WHERE json_extract(data, '$.id') <> 'o-1'");
  EXPECT_THAT(kinds(), ElementsAre(R"(o-1 {"deliver":true})", R"(o-1 {"unload":true})"));
  exec("UPDATE commerce_orders SET note = 'x' WHERE id = 'o-2'");
  EXPECT_THAT(kinds(), ElementsAre(R"(o-2 {"load":true,"loaded_location_id":"van-1"})"));
  exec("UPDATE commerce_orders SET note = 'x' WHERE id = 'o-3'");
  const auto edited = kinds();
  ASSERT_EQ(edited.size(), 3u);
  EXPECT_THAT(edited[0], ::testing::StartsWith(R"(o-3 {"discount")"));
  EXPECT_EQ(edited[1], R"(o-3 {"confirm":true})");
  EXPECT_EQ(edited[2], R"(o-3 {"load":true,"loaded_location_id":"van-2"})");

  exec("UPDATE commerce_orders SET lifecycle_op = 'deliver', delivery_date = '2024-06-09',"
       " manifest_op = NULL WHERE id = 'o-3'");
  const auto envelope = headEnvelope();
  ASSERT_EQ(envelope.operations.size(), 2u);
  EXPECT_EQ(envelope.operations[1].data, (json{{"deliver", true}, {"delivery_date", "2024-06-09"}}));
  EXPECT_EQ(envelope.editOps.size(), 1u);
  EXPECT_EQ(envelope.editOps.at(envelope.operations[0].opId), "o-3");
}

TEST_F(MutationEnvelope, AnOrderThatCannotBeBuiltIsDeadLetteredOnceAndSkipped) {
  platform::LogCapture log("CommerceStore");
  script({"INSERT INTO commerce_orders (id, status) VALUES ('o-empty', 'confirmed')",
          "INSERT INTO commerce_order_items (id, order_id, product_id, quantity)"
          " VALUES ('bad-i', 'o-bad', NULL, 1)",
          "INSERT INTO commerce_orders (id, status) VALUES ('o-bad', 'confirmed')",
          "INSERT INTO commerce_products (id, name) VALUES ('p-1', 'x')"});
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto envelope = headEnvelope();
    ASSERT_EQ(envelope.operations.size(), 1u) << "building goes on with the next entry";
    EXPECT_EQ(envelope.operations[0].type, "commerce_products");
  }
  const auto letters = deadLetters();
  ASSERT_EQ(letters.size(), 2u);
  EXPECT_EQ(letters[0],
            "o-empty|commerce_orders|o-empty|order o-empty: missing items|NULL|"
            R"({"id":"o-empty","table":"commerce_orders"})");
  EXPECT_THAT(letters[1], ::testing::StartsWith("o-bad|commerce_orders|o-bad|envelope build "
                                                "failed: SqlCursorError:nullValueFound"));
  EXPECT_THAT(log.messages(),
              ::testing::Contains(::testing::StartsWith(
                  "envelope build failed for commerce_orders: orderMissingItems(o-empty)")));
}

TEST_F(MutationEnvelope, MovementsCarryTheirOwnOpIdAndTheLotsOfAVanLoad) {
  script({"INSERT INTO commerce_inventory_movements (id, type, product_id, from_location_id,"
          " to_location_id, qty, ref_type, ref_id, op_id, created_by) VALUES"
          " ('m-load', 'transfer', 'p-1', 'wh', 'van', 5, 'load', NULL, 'op-load', 'rep-1'),"
          " ('m-order', 'transfer', 'p-1', 'wh', 'van', 5, 'order', 'o-1', '', NULL),"
          " ('m-receipt', 'receipt', 'p-1', NULL, 'van', 2, 'load', NULL, 'op-receipt', NULL)",
          "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost,"
          " qty_received, qty_remaining, source_movement_id, op_id) VALUES"
          " ('lot-a', 'p-1', 'van', 1.5, 3, 3, 'm-load', NULL),"
          " ('lot-b', 'p-1', 'van', NULL, 2, 0, 'm-load', NULL),"
          " ('lot-c', 'p-1', 'van', 4, NULL, 2, 'm-order', NULL),"
          " ('lot-r', 'p-1', 'van', 2, 2, 2, NULL, 'op-receipt')"});
  const auto load = run(movementOperation("m-load", *store().db()));
  ASSERT_TRUE(load);
  EXPECT_EQ(load->opId, "op-load");
  EXPECT_EQ(load->data,
            (json{{"type", "transfer"},
                  {"product_id", "p-1"},
                  {"from_location_id", "wh"},
                  {"to_location_id", "van"},
                  {"qty", 5},
                  {"ref_type", "load"},
                  {"op_id", "op-load"},
                  {"lots",
                   {{{"id", "lot-a"}, {"qty", 3}, {"unit_cost", 1.5}},
                    {{"id", "lot-b"}, {"qty", 2}, {"unit_cost", 0.0}}}}}));
  EXPECT_EQ(run(movementOperation("m-load", *store().db()))->opId, "op-load")
      << "a movement sent twice carries the same op id";

  const auto forOrder = run(movementOperation("m-order", *store().db()));
  EXPECT_FALSE(forOrder->data.contains("lots"));
  EXPECT_FALSE(forOrder->opId.empty());
  EXPECT_NE(forOrder->opId, run(movementOperation("m-order", *store().db()))->opId);

  const auto receipt = run(movementOperation("m-receipt", *store().db()));
  EXPECT_EQ(receipt->data["lots"], (json{{{"id", "lot-r"}, {"qty", 2}, {"unit_cost", 2.0}}}));
  EXPECT_FALSE(run(movementOperation("m-gone", *store().db())));
}

}  // namespace
}  // namespace dz::services::connector
