/*
 * Checks which operations queued changes turn into. Tests write rows with SQL, let those writes
 * fill the ks_crud queue, build the body of the head transaction and compare its data; the order
 * defaults and the movements are checked by calling their builders directly. Statements of one
 * script() share a transaction while each exec() makes its own, so that split decides what the
 * head holds. markUploaded() takes the setup's writes out of the queue, and without it the head
 * would still be the setup's inserts rather than the write under test.
 */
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

// Within this unnamed namespace the fixture's name hides the header's struct MutationEnvelope, so
// a test that keeps an envelope has to take it as auto or qualify the name.
class MutationEnvelope : public test::ConnectorTest {
 protected:
  // The operations of the head transaction as {"op", "type", "id", "data"} (op ids left out).
  std::vector<json> headOps() {
    std::vector<json> ops;
    for (const auto& operation : headEnvelope().operations) {
      json op = operation.toJson();
      // A new op id differs on each build, so it is only checked for being present and then
      // erased, which lets the tests compare whole operations.
      EXPECT_FALSE(op["op_id"].get<std::string>().empty());
      op.erase("op_id");
      ops.push_back(std::move(op));
    }
    return ops;
  }

  // The data of the order's create, as its queued insert sends it, or with `edited`, of the
  // edit a queued update that set edited to 1 sends.
  json orderData(const std::string& id, bool edited = false) {
    // The entry is made by hand and never queued, so the order's own insert may still wait in the
    // queue. With neither flag nor values it stands for a PUT, which selects the create.
    engine::CrudEntry entry{.id = id, .op = engine::UpdateType::put, .table = "commerce_orders"};
    if (edited) {
      entry.op = engine::UpdateType::patch;
      // The edit is chosen by the recorded value 1 in the entry, not by the row's edited column,
      // so the typed values have to be filled in here.
      entry.opDataTyped = engine::CrudEntry::TypedValues{{"edited", engine::JsonValue(1)}};
    }
    auto op = run(store().db()->readLock(
        [&](engine::ConnectionContext& context) { return orderOperation(entry, context); }));
    // A change that sends nothing comes back as a JSON null, which no comparison with an object
    // can match.
    return op ? op->data : json();
  }

  // The data of the head transaction's order operations, in body order; that transaction then
  // leaves the queue as a completed upload does.
  std::vector<json> sentOrderData() {
    std::vector<json> sent;
    for (const auto& op : headOps()) {
      if (op["type"] == "commerce_orders") sent.push_back(op["data"]);
    }
    // Removes every entry that shares the tx_id of the oldest entry, so the next call reads the
    // following transaction. It has to come after headOps(), which reads that same head.
    exec("DELETE FROM ks_crud WHERE tx_id = (SELECT tx_id FROM ks_crud ORDER BY id LIMIT 1)");
    return sent;
  }
};

// The keys left out have two reasons: brand and barcode are NULL, while image_path, min_price,
// created_by and number hold values but are not on the allow-list. Empty text is not NULL, so abbr
// and the payment's note are still sent as "".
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
  // The update above is a second transaction behind the head, so the head still has its four
  // inserts, in queue order. The product's operation nevertheless carries the new name, because
  // the projection reads the row when the body is built.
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

// The queued patch changes only phone, yet the operation is a PUT of the full projection. All 12
// columns besides id are filled in by the insert, so none is dropped as NULL and the size check
// counts the whole allow-list.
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
  // The insert's entry is queued too, but its row is gone by the time the body is built, so it
  // yields no operation. The deletion needs no row and goes up with empty data.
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
  // Clears the inserts, so the next script is the head and holds only changes that send nothing:
  // deletions of an order and a movement, and changes of the inventory, routes and order items
  // tables.
  markUploaded();
  script({"DELETE FROM commerce_orders WHERE id = 'o-1'",
          "DELETE FROM commerce_inventory_movements WHERE id = 'm-1'",
          "UPDATE commerce_inventory SET qty = 2", "UPDATE commerce_routes SET name = 'south'",
          "DELETE FROM commerce_order_items"});
  EXPECT_THAT(headOps(), IsEmpty());
}

// An order's queued change goes up as the write it records: each case starts from an order the
// platform holds (its create sent), makes one write as the store makes it, and reads the body of
// that write's transaction. The row's control columns as they stand afterwards choose nothing.
struct RecordedWriteCase {
  const char* name;
  // The values are pasted into the insert by position, so each case has to give all six in this
  // order, with text in its own SQL quotes.
  const char* columns;  // status, edited, lifecycle_op, manifest_op, delivery_date, loaded
  const char* write;    // the UPDATE of the order "o"
  // A null is written as nullptr in the cases. An edit is matched only on its kind and on having
  // items, since its discount and note come from the row as it stands after the later write.
  json expected;        // the data, or only its kind key for an edit; null for no operation
};

TEST_F(MutationEnvelope, AnOrderChangeGoesUpAsTheWriteItRecords) {
  // Several cases depend on what the write left unchanged. A delivery on the planned day records
  // no date, so the date is read from the row. An edit of a delivered order already edited may
  // record no control value, and the row's edited flag then makes it an edit. A load onto another
  // van leaves manifest_op at "load", so the new van alone selects the load. The cancel after a
  // delivery also clears lifecycle_op, which would mean an edit if the cancelled status were not
  // matched first.
  const std::vector<RecordedWriteCase> cases = {
      {"a delivery", "'confirmed', NULL, NULL, NULL, NULL, NULL",
       "SET status = 'delivered', delivery_date = '2024-06-02', loaded_location_id = NULL,"
       " manifest_op = NULL, lifecycle_op = 'deliver'",
       {{"deliver", true}, {"delivery_date", "2024-06-02"}}},
      {"a delivery on the day planned keeps its date", "'confirmed', 1, NULL, 'load', "
       "'2024-06-02', 'van'",
       "SET status = 'delivered', delivery_date = '2024-06-02', loaded_location_id = NULL,"
       " manifest_op = NULL, lifecycle_op = 'deliver'",
       {{"deliver", true}, {"delivery_date", "2024-06-02"}}},
      {"a delivery of an edited order", "'confirmed', 1, NULL, NULL, NULL, NULL",
       "SET status = 'delivered', delivery_date = '2024-06-03', lifecycle_op = 'deliver'",
       {{"deliver", true}, {"delivery_date", "2024-06-03"}}},
      {"a confirmation", "'pending', NULL, NULL, NULL, NULL, NULL",
       "SET status = 'confirmed', lifecycle_op = 'confirm'", {{"confirm", true}}},
      {"an edit after a delivery", "'delivered', 0, 'deliver', NULL, '2024-06-02', NULL",
       "SET discount = 3, note = 'n', edited = 1, lifecycle_op = NULL", {{"edit", true}}},
      {"a second edit", "'delivered', 1, NULL, NULL, '2024-06-02', NULL",
       "SET discount = 3, note = 'n', edited = 1, lifecycle_op = NULL", {{"edit", true}}},
      {"a second edit that changes no column", "'delivered', 1, NULL, NULL, NULL, NULL",
       "SET discount = discount, note = note, edited = 1, lifecycle_op = NULL", {{"edit", true}}},
      {"an edit after a confirmation", "'confirmed', NULL, 'confirm', NULL, NULL, NULL",
       "SET discount = 0, note = '', edited = 1, lifecycle_op = NULL", {{"edit", true}}},
      {"a cancel after a delivery", "'delivered', 1, 'deliver', NULL, NULL, NULL",
       "SET status = 'cancelled', lifecycle_op = NULL, manifest_op = NULL", {{"cancel", true}}},
      {"a van load", "'confirmed', NULL, NULL, NULL, NULL, NULL",
       "SET loaded_location_id = 'van-7', manifest_op = 'load'",
       {{"load", true}, {"loaded_location_id", "van-7"}}},
      {"a load onto another van", "'confirmed', 1, NULL, 'load', NULL, 'van-1'",
       "SET loaded_location_id = 'van-2', manifest_op = 'load'",
       {{"load", true}, {"loaded_location_id", "van-2"}}},
      {"an unload", "'confirmed', 1, NULL, 'load', NULL, 'van-1'",
       "SET loaded_location_id = NULL, manifest_op = 'unload'", {{"unload", true}}},
      // Written while the create still waited: the create, built after it, carries it.
      {"a confirmation while the create waited", "'pending', NULL, NULL, NULL, NULL, NULL",
       "SET status = 'confirmed'", nullptr},
      {"an edit while the create waited", "'confirmed', NULL, NULL, NULL, NULL, NULL",
       "SET discount = 1, note = 'x', edited = 0, lifecycle_op = NULL", nullptr},
  };
  for (const auto& c : cases) {
    order("o", "status, edited, lifecycle_op, manifest_op, delivery_date, loaded_location_id",
          c.columns);
    // Takes the create out of the queue, so the case's UPDATE becomes the head transaction.
    markUploaded();
    exec(std::string("UPDATE commerce_orders ") + c.write + " WHERE id = 'o'");
    // A later write changes the row before the body is built; it goes up in its own body.
    exec("UPDATE commerce_orders SET status = 'cancelled', lifecycle_op = NULL,"
         " manifest_op = NULL, note = 'later' WHERE id = 'o'");
    const auto sent = headOps();
    std::vector<json> data;
    for (const auto& op : sent) data.push_back(op["data"]);
    // Tested before the edit branch because contains() is false on a null, which would otherwise
    // fall through and be compared as the data of one operation.
    if (c.expected.is_null()) {
      EXPECT_THAT(data, IsEmpty()) << c.name;
    } else if (c.expected.contains("edit")) {
      // An assertion that stops the test, since data[0] below must not be read from an empty
      // vector.
      ASSERT_EQ(data.size(), 1u) << c.name;
      EXPECT_EQ(data[0]["edit"], true) << c.name << ": " << data[0].dump();
      EXPECT_TRUE(data[0].contains("items")) << c.name;
    } else {
      // Compares the whole object, so an extra key, such as a date on a cancel, fails the case.
      EXPECT_THAT(data, ElementsAre(c.expected)) << c.name;
    }
    // The order "o" is used again by the next case, so its rows have to go. The deletions are
    // queued as well, which is why the queue is emptied once more after them.
    markUploaded();
    exec("DELETE FROM commerce_order_items");
    exec("DELETE FROM commerce_orders");
    markUploaded();
  }
}

// Out of coverage the rep delivers, takes a payment short of the total and lets the rest go:
// each of the three transactions goes up as it was written, in that order, however far the row
// has moved on when each body is built.
TEST_F(MutationEnvelope, StepsAndChangesOfOneOrderGoUpInTheOrderWritten) {
  order("o", "status", "'confirmed'");
  markUploaded();
  exec("UPDATE commerce_orders SET status = 'delivered', delivery_date = '2024-06-02',"
       " loaded_location_id = NULL, manifest_op = NULL, lifecycle_op = 'deliver' WHERE id = 'o'");
  exec("UPDATE commerce_orders SET discount = 2, note = '', edited = 1, lifecycle_op = NULL"
       " WHERE id = 'o'");
  exec("UPDATE commerce_orders SET discount = 3, note = 'b', edited = 1, lifecycle_op = NULL"
       " WHERE id = 'o'");
  exec("UPDATE commerce_orders SET status = 'cancelled', lifecycle_op = NULL, manifest_op = NULL"
       " WHERE id = 'o'");
  // Each call to sentOrderData() consumes one transaction, so the four calls have to follow the
  // order of the four updates. By now the row is already cancelled with lifecycle_op NULL, and the
  // delivery is still recognised from its entry.
  EXPECT_THAT(sentOrderData(),
              ElementsAre(json{{"deliver", true}, {"delivery_date", "2024-06-02"}}));
  const auto firstEdit = sentOrderData();
  ASSERT_EQ(firstEdit.size(), 1u);
  // The lines and the discount are the order's as it stands: a later edit only replaces them.
  EXPECT_EQ(firstEdit[0]["discount"], 3.0);
  // This update set edited to 1 and lifecycle_op to NULL when both already had those values, so
  // only discount and note changed. The edit is recognised by the row's edited flag.
  const auto secondEdit = sentOrderData();
  ASSERT_EQ(secondEdit.size(), 1u) << "an edit of an order edited before";
  EXPECT_EQ(secondEdit[0]["edit"], true);
  EXPECT_THAT(sentOrderData(), ElementsAre(json{{"cancel", true}}));
  EXPECT_EQ(count("ks_crud"), 0);
}

TEST_F(MutationEnvelope, CreateAndEditDataWithTheirDefaults) {
  // The lines are given with p-2 before p-1 and expected back that way, so they are not sorted by
  // product. A NULL note becomes "" and a NULL unit price 0.0, while the empty supersedes_order_id
  // and the unset delivery date leave no key at all.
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

  // No lines are passed, so the helper's own line is used: p-1, quantity 2 at 3.5. The NULL
  // discount and note are still sent, as 0.0 and "", and the status is not part of an edit.
  order("o-edit", "status, edited, note, discount", "'confirmed', 1, NULL, NULL");
  EXPECT_EQ(orderData("o-edit", /*edited=*/true),
            (json{{"edit", true},
                  {"discount", 0.0},
                  {"note", ""},
                  {"items",
                   {{{"product_id", "p-1"},
                     {"quantity", 2},
                     {"unit_price", 3.5},
                     {"note", "n"}}}}}));
}

// Building writes nothing: the entries that cannot be built are listed, to be set aside with the
// attempt that sends the rest.
TEST_F(MutationEnvelope, AnOrderThatCannotBeBuiltIsListedAndSkipped) {
  // Has to exist before the build, which is when the failures are logged.
  platform::LogCapture log("CommerceStore");
  // One transaction, so the head has four entries: an order without lines, a line without a
  // product, the order that owns that line, and a sound product. The line's own entry sends
  // nothing and is not a failure, which leaves two unbuilt entries and one operation.
  script({"INSERT INTO commerce_orders (id, status) VALUES ('o-empty', 'confirmed')",
          "INSERT INTO commerce_order_items (id, order_id, product_id, quantity)"
          " VALUES ('bad-i', 'o-bad', NULL, 1)",
          "INSERT INTO commerce_orders (id, status) VALUES ('o-bad', 'confirmed')",
          "INSERT INTO commerce_products (id, name) VALUES ('p-1', 'x')"});
  const auto envelope = headEnvelope();
  ASSERT_EQ(envelope.operations.size(), 1u) << "building goes on with the next entry";
  EXPECT_EQ(envelope.operations[0].type, "commerce_products");
  EXPECT_THAT(deadLetters(), IsEmpty()) << "building writes nothing";
  ASSERT_EQ(envelope.unbuilt.size(), 2u);
  const auto& empty = envelope.unbuilt[0];
  // The entry id and the entity id are both the row's id here. The payload lists "id" before
  // "table" because nlohmann::json keeps object keys sorted by default.
  EXPECT_EQ(empty.entryId + "|" + empty.table + "|" + empty.entityId + "|" + empty.reason + "|" +
                empty.payload,
            "o-empty|commerce_orders|o-empty|order o-empty: missing items|"
            R"({"id":"o-empty","table":"commerce_orders"})");
  EXPECT_EQ(envelope.unbuilt[1].entityId, "o-bad");
  // Missing items have a reason text of their own, while another error is prefixed with "envelope
  // build failed: ". Only the start is matched, so the rest of the cursor's message may vary.
  EXPECT_THAT(envelope.unbuilt[1].reason,
              ::testing::StartsWith("envelope build failed: SqlCursorError:nullValueFound"));
  EXPECT_THAT(log.messages(),
              ::testing::Contains(::testing::StartsWith(
                  "envelope build failed for commerce_orders: orderMissingItems(o-empty)")));
}

TEST_F(MutationEnvelope, MovementsCarryTheirOwnOpIdAndTheLotsOfAVanLoad) {
  // The rows separate the rules for lots. lot-c points at m-order, whose ref_type is "order", so
  // it must not be sent. lot-r has no source movement and is found through the op_id it shares
  // with m-receipt, a movement of type "receipt", so ref_type and not type decides that lots are
  // carried.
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
  // lot-b has 2 received and 0 remaining and is sent with 2, so a lot's quantity is what was
  // received. Its NULL cost becomes 0.0. The op id appears inside the data as well, while
  // created_by and the NULL ref_id are left out.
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
  // An empty op_id counts as none, so each build makes a new one. A retry keeps the same id only
  // because the upload stores the body it first sent.
  EXPECT_NE(forOrder->opId, run(movementOperation("m-order", *store().db()))->opId);

  const auto receipt = run(movementOperation("m-receipt", *store().db()));
  // The extra pair of braces makes the expected value an array holding one object.
  EXPECT_EQ(receipt->data["lots"], (json{{{"id", "lot-r"}, {"qty", 2}, {"unit_cost", 2.0}}}));
  EXPECT_FALSE(run(movementOperation("m-gone", *store().db())));
}

}  // namespace
}  // namespace dz::services::connector
