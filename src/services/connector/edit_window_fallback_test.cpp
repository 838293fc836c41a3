/*
 * Exercises the replacement of an order along two paths. Some tests upload a queued change while
 * the test server is set to refuse it with a closed edit window, then check the local rows, the
 * queue, the dead letters and the server's data. The others call cancelAndSupersede directly on
 * prepared rows. The fixture's helpers must run in order: the order is placed and uploaded first,
 * so that a later edit reaches the queue as an edit and not as part of the create.
 */
#include "services/connector/edit_window_fallback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "services/connector/testing/connector_test_support.h"
#include "store/commerce_store.h"
#include "engine/db/darireru_error.h"

namespace dz::services::connector {
namespace {

using devserver::Fault;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

class EditWindowFallback : public test::ConnectorTest {
 protected:
  // The van holds 10 of "p" and 10 of "q"; "old" is a confirmed van order of 3 "p" that the
  // platform has.
  void placeUploadedOrder() {
    // The lots and the per-location counts both start at 10 per product, so the two views of the
    // van's stock agree before the sale.
    script({"INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost,"
            " qty_received, qty_remaining, received_at) VALUES"
            " ('lot-p', 'p', 'van', 1.5, 10, 10, '2024-01-01'),"
            " ('lot-q', 'q', 'van', 2, 10, 10, '2024-01-01')",
            "INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES"
            " ('inv-p', 'p', 'van', 10), ('inv-q', 'q', 'van', 10)"});
    store::NewOrder order;
    order.orderId = "old";
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = "confirmed";
    order.paid = true;
    order.discount = 1;
    order.note = "first";
    order.createdBy = "rep-7";
    order.fulfillmentMode = "van";
    order.items = {{"p", 3, 2.0, ""}};
    order.lineSources = {{"p", "van"}};
    // The plan takes all 3 units from lot-p at its unit cost of 1.5, the same quantity as the
    // order line.
    order.salePlans = {{"mv-old", "op-old", "p", "van", 3, "old", {{"lot-p", 3, 1.5}}}};
    run(store().db()->writeTransaction(
        [&](engine::Transaction& tx) { store::CommerceStore::placeOrder(tx, order); }));
    uploadAll();
  }

  // The rep's edit of "old": 2 of "p" and 1 of "q", a new discount and note.
  void editOld() {
    run(store().db()->writeTransaction([](engine::Transaction& tx) {
      store::CommerceStore::editOrder(tx, "old", {{"p", 2, 2.5, "x"}, {"q", 1, 4.0, ""}}, 2.0,
                                      "edited");
    }));
  }

  // The bound of 20 rounds keeps a stuck queue from looping forever; the assertion then reports
  // what is left.
  void uploadAll() {
    for (int i = 0; i < 20 && count("ks_crud") > 0; ++i) upload();
    ASSERT_EQ(count("ks_crud"), 0);
  }

  // In SQLite, joining text with NULL gives NULL, so the two columns expected to be empty are
  // coalesced to the word NULL to keep the rest of the row readable.
  std::string orderRow(const std::string& where) {
    return text(
        "SELECT customer_id || '|' || order_date || '|' || status || '|' || paid || '|' || "
        "discount || '|' || note || '|' || created_by || '|' || fulfillment_mode || '|' || "
        "coalesce(delivery_date, 'NULL') || '|' || coalesce(supersedes_order_id, 'NULL') "
        "FROM commerce_orders WHERE " + where);
  }
};

// Follows one refused edit through to the server. The edited order holds 2 "p" and 1 "q", so the
// lots stand at 8 and 9. Cancelling returns them to 10 and 10, and the replacement takes the same
// amounts again. Without the give-back they would end at 6 and 8.
TEST_F(EditWindowFallback, ARefusedEditReplacesTheOrderAndTheReplacementIsUploaded) {
  placeUploadedOrder();
  editOld();
  server().faults().set("mutation_op:commerce_orders", Fault::editWindowClosed, 1);
  upload();

  EXPECT_THAT(deadLetters(), IsEmpty()) << "a refused edit is replaced, not dead-lettered";
  EXPECT_EQ(text("SELECT status FROM commerce_orders WHERE id = 'old'"), "cancelled");
  EXPECT_EQ(orderRow("supersedes_order_id = 'old'"),
            "shop|2024-06-01|confirmed|1|2.0|edited|rep-7|van|NULL|old");
  // The replacement's id is generated, so it is found as the one order that is not "old".
  const std::string replacement = text("SELECT id FROM commerce_orders WHERE id <> 'old'");
  EXPECT_THAT(texts("SELECT product_id || ':' || quantity || ':' || unit_price || ':' || note "
                    "FROM commerce_order_items WHERE order_id = '" + replacement + "' "
                    "ORDER BY product_id"),
              ElementsAre("p:2:2.5:x", "q:1:4.0:"));
  // The copied lines must have ids of their own, not ones derived from the old order's.
  EXPECT_EQ(count("commerce_order_items", "order_id = '" + replacement + "' AND id LIKE 'old%'"),
            0);
  // The stock moved with the order: 2 "p" and 1 "q" are out of the van, once.
  EXPECT_EQ(text("SELECT group_concat(qty_remaining) FROM commerce_inventory_lots"), "8,9");

  // The replacement has so far been written only locally; draining the queue sends the
  // cancellation and the new order.
  uploadAll();
  EXPECT_EQ(server().data().row("commerce_orders", "old")->at("status"), "cancelled");
  const auto uploaded = server().data().row("commerce_orders", replacement);
  ASSERT_TRUE(uploaded);
  EXPECT_EQ(uploaded->at("supersedes_order_id"), "old");
  EXPECT_EQ(uploaded->at("status"), "confirmed");
}

TEST_F(EditWindowFallback, OnlyAnEditIsReplacedWhenTheWindowHasClosed) {
  order("o-1", "status", "'pending'");
  markUploaded();
  // Recording lifecycle_op as "confirm" makes the envelope carry a confirm operation without the
  // edit flag, so it is not listed among the edit operations.
  exec("UPDATE commerce_orders SET status = 'confirmed', lifecycle_op = 'confirm' WHERE id = 'o-1'");
  server().faults().set("mutation_op:commerce_orders", Fault::editWindowClosed, 1);
  upload();
  EXPECT_EQ(lastSentOps().at(0)["data"], (nlohmann::json{{"confirm", true}}));
  EXPECT_THAT(deadLetters(), IsEmpty()) << "neither dead-lettered";
  EXPECT_EQ(count("commerce_orders"), 1) << "nor replaced";
  EXPECT_EQ(count("ks_crud"), 0);
}

TEST_F(EditWindowFallback, TheReplacementCopiesTheOldOrderWithItsDefaults) {
  struct Case {
    const char* columns;  // paid, fulfillment_mode, delivery_date
    const char* expected;
  };
  // The first case leaves all three columns NULL: paid becomes 0 and the mode "van". The other two
  // set a delivery date that must not reach the replacement, and the last keeps "delivery" as its
  // mode. The pending status turns into "confirmed" in all three.
  const std::vector<Case> cases = {
      {"NULL, NULL, NULL", "c|2024-06-01|confirmed|0|0.5|n|rep|van|NULL|o-1"},
      {"1, 'van', '2024-06-03'", "c|2024-06-01|confirmed|1|0.5|n|rep|van|NULL|o-2"},
      {"0, 'delivery', '2024-06-03'", "c|2024-06-01|confirmed|0|0.5|n|rep|delivery|NULL|o-3"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The counter is raised before use, giving o-1, o-2 and o-3, which match the superseded ids at
    // the end of the expected rows.
    const std::string id = "o-" + std::to_string(++n);
    order(id,
          "customer_id, order_date, status, discount, note, created_by, paid, fulfillment_mode, "
          "delivery_date",
          std::string("'c', '2024-06-01', 'pending', 0.5, 'n', 'rep', ") + c.columns);
    markUploaded();
    run(cancelAndSupersede(id, *store().db()));
    EXPECT_EQ(orderRow("supersedes_order_id = '" + id + "'"), c.expected) << c.columns;
    EXPECT_EQ(text("SELECT status FROM commerce_orders WHERE id = '" + id + "'"), "cancelled");
  }
}

TEST_F(EditWindowFallback, OrdersThatNeedNoReplacementAreLeftAlone) {
  order("twice", "status", "'confirmed'");
  order("superseded", "status", "'confirmed'");
  // This order names "superseded" as the one it replaces, which is what the successor lookup
  // finds.
  order("by-other", "status, supersedes_order_id", "'confirmed', 'superseded'");
  order("cancelled", "status", "'cancelled'");
  order("empty", "status", "'confirmed'", {});
  markUploaded();
  const auto orders = [&] { return count("commerce_orders"); };

  // Five orders were set up, so one replacement makes six.
  run(cancelAndSupersede("twice", *store().db()));
  EXPECT_EQ(orders(), 6);
  // The first run left "twice" cancelled, so this one stops at the status check.
  run(cancelAndSupersede("twice", *store().db()));
  EXPECT_EQ(orders(), 6) << "a second run changes nothing";
  // These ids stop at different checks: an existing successor, a cancelled status, no lines, and
  // no row at all.
  for (const char* id : {"superseded", "cancelled", "empty", "unknown"}) {
    run(cancelAndSupersede(id, *store().db()));
  }
  EXPECT_EQ(orders(), 6);
  EXPECT_EQ(text("SELECT status FROM commerce_orders WHERE id = 'superseded'"), "confirmed");
  EXPECT_EQ(count("ks_crud"), 3) << "only the one replacement was written: the old order's "
                                     "cancellation, the new order and its line";
}

// Shows that a failing replacement is retried a limited number of times and then given up. Four
// uploads throw and raise the failure count of the same queue head; the fifth returns normally,
// records the dead letters and empties the queue.
TEST_F(EditWindowFallback, AReplacementThatKeepsFailingCountsAgainstTheHead) {
  placeUploadedOrder();
  editOld();
  // Every replacement fails, as a stock shortage or a full disk would make it.
  exec("CREATE TRIGGER refuse_replacement BEFORE INSERT ON commerce_orders"
       " WHEN NEW.supersedes_order_id IS NOT NULL BEGIN SELECT RAISE(ABORT, 'no room'); END");
  server().faults().set("mutation_op:commerce_orders", Fault::editWindowClosed);
  // The edit's two sale movements are refused too; they are recorded once, at the end.
  server().faults().set("mutation_op:commerce_inventory_movements", Fault::opDenied);
  const auto uploader = connector();
  // The head's id is read once, before the attempts, because a failed upload must leave the same
  // entry at the front. The expected record is that id and the attempt number, from ":1" to ":4".
  const std::string head = std::to_string(headId());
  for (int attempt = 1; attempt <= 4; ++attempt) {
    uploadError<engine::DarireruError>(uploader);
    EXPECT_EQ(headFailure(), head + ":" + std::to_string(attempt));
    EXPECT_THAT(deadLetters(), IsEmpty());
  }
  // The trigger aborts the new order's insert, and the cancellation belongs to the same
  // transaction, so it is undone as well.
  EXPECT_EQ(text("SELECT status FROM commerce_orders WHERE id = 'old'"), "confirmed")
      << "a failed replacement leaves the order as it was";

  run(uploader->uploadData(*store().db()));
  const auto letters = deadLetters();
  // Two letters are for the edit's refused sale movements and one is for the order. The four
  // earlier attempts added none, so the movements are not recorded repeatedly.
  ASSERT_EQ(letters.size(), 3u);
  EXPECT_THAT(letters[0], HasSubstr("|commerce_inventory_movements|"));
  EXPECT_THAT(letters[0], HasSubstr("|denied|200|"));
  EXPECT_THAT(letters[1], HasSubstr("|commerce_inventory_movements|"));
  EXPECT_THAT(letters[2], HasSubstr("|commerce_orders|old|order edit window has closed; "
                                    "replacing the order failed: "));
  // Once the entry has left the queue, its failure count must be gone too, or it would linger
  // after the head it belonged to.
  EXPECT_EQ(headFailure(), "none");
  EXPECT_EQ(count("ks_crud"), 0) << "the edit no longer blocks the queue";
}

}  // namespace
}  // namespace dz::services::connector
