/*
 * Drives orders through the store from placement to delivery, cancellation, edit or replacement,
 * and checks the stock, order markers and upload queue after the steps. Some operations are store
 * methods run directly, while others are static bodies that need a transaction, which writeBody
 * supplies. Tests empty the queue at chosen points to stand for a finished upload, and that choice
 * decides whether a cancelled order is kept or erased. The later tests cover failure bookkeeping
 * and upgrade steps that must not repeat their work.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "store/commerce_store.h"
#include "store/inventory_sale_error.h"
#include "store/testing/test_commerce_store.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::Pair;

// A store whose van holds product "p": one lot of 10 units and a cache row of 10.
class CommerceStoreLifecycle : public test::StoreTest {
 protected:
  // The lot and the cache row start at the same quantity, so a test can check that a sale or a
  // cancellation moves both together.
  CommerceStoreLifecycle() {
    exec(
        "INSERT INTO commerce_inventory_lots (id, product_id, location_id, unit_cost, "
        "qty_received, qty_remaining, received_at) "
        "VALUES ('lot-1', 'p', 'van', 1.5, 10, 10, '2024-01-01')");
    exec(
        "INSERT INTO commerce_inventory (id, product_id, location_id, qty) "
        "VALUES ('inv-p', 'p', 'van', 10)");
  }

  // Places order `id` for "shop" with one line of `qty` units of "p" from the van, consuming
  // them when `consume` is set, through the store's transaction body.
  void place(const std::string& id, const std::string& status, std::int64_t qty, bool consume) {
    NewOrder order;
    order.orderId = id;
    order.customerId = "shop";
    order.orderDate = "2024-06-01";
    order.status = status;
    order.createdBy = "rep-7";
    order.fulfillmentMode = "van";
    order.items = {{"p", qty, 2.0, ""}};
    order.lineSources = {{"p", "van"}};
    // Without a plan the order is stored but takes no stock, whatever its status says.
    if (consume) order.salePlans = planFor(id, qty);
    writeBody([&](engine::Transaction& t) { CommerceStore::placeOrder(t, order); });
  }

  // The sale of `qty` units of "p" from the van's lot for order `id`.
  static std::vector<SaleLinePlan> planFor(const std::string& id, std::int64_t qty) {
    // The ids derive from the order id, so plans for different orders do not collide. The whole
    // quantity is drawn from lot-1 at its unit cost of 1.5, and nothing here checks that the lot
    // holds enough.
    return {{"mv-" + id, "op-" + id, "p", "van", qty, id, {{"lot-1", qty, 1.5}}}};
  }

  // Runs `body` in one write transaction of the store's database, as the application state and
  // the backend connector run the store's transaction bodies.
  template <typename Body>
  void writeBody(Body body) {
    // The bodies may capture locals by reference because run finishes the transaction before this
    // returns.
    run(store().db()->writeTransaction(std::move(body)));
  }

  // The server has taken every queued change.
  void upload() { exec("DELETE FROM ks_crud"); }

  // status, lifecycle_op, manifest_op and loaded_location_id of order `id`.
  std::string state(const std::string& id) {
    // quote() prints a null as NULL and puts text in quotes. Without it, a single null column
    // would turn the whole concatenated string into null.
    return text(
        "SELECT quote(status) || ' ' || quote(lifecycle_op) || ' ' || quote(manifest_op) || ' ' ||"
        " quote(loaded_location_id) FROM commerce_orders WHERE id = '" +
        id + "'");
  }

  std::map<std::string, std::int64_t> vanStock() { return run(store().lotStockAtLocation("van")); }
};

TEST_F(CommerceStoreLifecycle, ConfirmUnloadDeliverAndCancelThroughTheStore) {
  place("draft", "pending", 3, /*consume=*/false);
  place("loaded", "confirmed", 2, /*consume=*/true);
  exec("UPDATE commerce_orders SET loaded_location_id = 'van', manifest_op = 'load' "
       "WHERE id = 'loaded'");
  // Emptying the queue after both orders are placed makes them count as uploaded, so the later
  // cancel keeps the draft's row.
  upload();
  // Only the confirmed order consumed stock: 10 - 2 = 8. The pending draft for 3 has taken nothing
  // yet.
  EXPECT_THAT(vanStock(), ElementsAre(Pair("p", 8)));

  // Confirming is the moment the draft's plan is applied, so the van goes from 8 to 5.
  run(store().setOrderStatus("draft", planFor("draft", 3)));
  EXPECT_EQ(state("draft"), "'confirmed' 'confirm' NULL NULL");
  EXPECT_THAT(vanStock(), ElementsAre(Pair("p", 5)));

  writeBody([](engine::Transaction& t) { CommerceStore::unloadOrder(t, {"loaded"}); });
  EXPECT_EQ(state("loaded"), "'confirmed' NULL 'unload' NULL");

  // A confirmed van order took its stock already, so its delivery plan is ignored.
  run(store().markOrderDelivered("loaded", "2024-06-02", planFor("loaded", 2)));
  // Delivery replaces the earlier unload marker with null and sets its own lifecycle marker.
  EXPECT_EQ(state("loaded"), "'delivered' 'deliver' NULL NULL");
  EXPECT_EQ(text("SELECT delivery_date FROM commerce_orders WHERE id = 'loaded'"), "2024-06-02");
  EXPECT_THAT(vanStock(), ElementsAre(Pair("p", 5)));

  // Cancelling gives the 3 units back, 5 + 3 = 8, and also clears the confirm marker.
  run(store().cancelOrder("draft"));
  EXPECT_EQ(state("draft"), "'cancelled' NULL NULL NULL");
  EXPECT_THAT(vanStock(), ElementsAre(Pair("p", 8)));
  // The cache row must agree with the lots: 10 - 2 - 3 + 3 = 8.
  EXPECT_EQ(text("SELECT qty FROM commerce_inventory WHERE id = 'inv-p'"), "8");
}

TEST_F(CommerceStoreLifecycle, CancellingAnOrderNeverUploadedDeletesItWithItsQueuedChanges) {
  // Clears the entries queued by the fixture's own inserts before the order is placed, so the
  // order's insert stays queued as not yet uploaded.
  upload();
  place("fresh", "confirmed", 4, /*consume=*/true);
  // Proves that the order did queue something; otherwise the zero expected after the cancel would
  // show nothing.
  ASSERT_GT(count("ks_crud", "json_extract(data, '$.id') = 'fresh'"), 0);

  run(store().cancelOrder("fresh"));

  EXPECT_EQ(count("commerce_orders"), 0);
  EXPECT_EQ(count("commerce_order_items"), 0);
  EXPECT_EQ(count("order_line_sources"), 0);
  EXPECT_EQ(count("ks_crud", "json_extract(data, '$.id') = 'fresh'"), 0);
  EXPECT_THAT(vanStock(), ElementsAre(Pair("p", 10)));
}

TEST_F(CommerceStoreLifecycle, AFailedWriteLeavesTheOrderAsItWas) {
  place("draft", "pending", 3, /*consume=*/false);
  upload();
  // Leaves 2 units in the lot while the plan below wants 3, so the sale must fail partway through
  // confirming.
  exec("UPDATE commerce_inventory_lots SET qty_remaining = 2");

  EXPECT_THROW(run(store().setOrderStatus("draft", planFor("draft", 3))), InventorySaleError);

  // The status and lifecycle marker roll back with the failed sale, so the order can be confirmed
  // again later.
  EXPECT_EQ(state("draft"), "'pending' NULL NULL NULL");
  EXPECT_EQ(count("ks_crud"), 1);  // only the lot change made above
}

TEST_F(CommerceStoreLifecycle, EditThenSupersedeMovesTheStockToTheNewOrder) {
  place("o1", "confirmed", 3, /*consume=*/true);
  upload();

  writeBody([](engine::Transaction& t) {
    // The edit raises the line from 3 to 5 units, so 2 more leave the van and the stock falls from
    // 7 to 5.
    CommerceStore::editOrder(t, "o1", {{"p", 5, 2.5, "more"}}, 1.0, "edited note");
  });
  EXPECT_EQ(text("SELECT edited || ' ' || discount || ' ' || note FROM commerce_orders "
                 "WHERE id = 'o1'"),
            "1 1.0 edited note");
  EXPECT_EQ(text("SELECT quantity FROM commerce_order_items WHERE order_id = 'o1'"), "5");
  EXPECT_THAT(vanStock(), ElementsAre(Pair("p", 5)));

  SupersedingOrder replacement;
  replacement.orderId = "o2";
  replacement.customerId = "shop";
  replacement.orderDate = "2024-06-01";
  replacement.status = "confirmed";
  replacement.createdBy = "rep-7";
  replacement.fulfillmentMode = "van";
  // No line source is set on the replacement, yet its line is expected to be sourced from the van
  // like the order it replaces.
  replacement.items = {{"p", 4, 2.5, ""}};
  writeBody([&](engine::Transaction& t) { CommerceStore::supersedeOrder(t, "o1", replacement); });

  EXPECT_EQ(state("o1"), "'cancelled' NULL NULL NULL");
  EXPECT_EQ(text("SELECT supersedes_order_id FROM commerce_orders WHERE id = 'o2'"), "o1");
  EXPECT_EQ(text("SELECT location_id FROM order_line_sources WHERE order_id = 'o2'"), "van");
  // The old order returns 5 units and the new one takes 4: 5 + 5 - 4 = 6.
  EXPECT_THAT(vanStock(), ElementsAre(Pair("p", 6)));
}

TEST_F(CommerceStoreLifecycle, ADeadLetterRecordedTwiceCountsOnce) {
  EXPECT_EQ(run(store().deadLetterCount()), 0);
  // Both passes use the same operation id, so recording a rejection again after a retry must not
  // raise the count.
  for (int attempt = 0; attempt < 2; ++attempt) {
    writeBody([](engine::Transaction& t) {
      CommerceStore::insertDeadLetter(t, "op-1", "commerce_orders", "o1", "rejected", 422,
                                      "{}");
    });
  }
  EXPECT_EQ(run(store().deadLetterCount()), 1);

  writeBody([](engine::Transaction& t) {
    // This entry concerns another order and has no status code, and it must still be counted.
    CommerceStore::insertDeadLetter(t, "", "commerce_orders", "o2", "rejected", std::nullopt,
                                    "{}");
  });
  EXPECT_EQ(run(store().deadLetterCount()), 2);
}

TEST_F(CommerceStoreLifecycle, TheHeadFailureCountFollowsTheQueueHeadUntilCleared) {
  upload();
  EXPECT_EQ(run(store().uploadQueueHeadId()), std::nullopt);

  place("o1", "confirmed", 1, /*consume=*/false);
  const auto head = run(store().uploadQueueHeadId());
  ASSERT_TRUE(head.has_value());
  // The head is the smallest queue id, meaning the oldest change still waiting.
  EXPECT_EQ(std::to_string(*head), text("SELECT min(id) FROM ks_crud"));

  // Repeated failures of one head add up. The head id and count are stored together as one value,
  // so a head of 5 would read 5:2 after two failures.
  EXPECT_EQ(run(store().recordUploadHeadFailure(*head)), 1);
  EXPECT_EQ(run(store().recordUploadHeadFailure(*head)), 2);
  EXPECT_EQ(text("SELECT value FROM _meta WHERE key = 'upload_head_failure'"),
            std::to_string(*head) + ":2");

  run(store().clearUploadHeadFailure());
  EXPECT_EQ(count("_meta", "key = 'upload_head_failure'"), 0);
  // The same head starts again at 1, because clearing removed the stored row and not just its
  // number.
  EXPECT_EQ(run(store().recordUploadHeadFailure(*head)), 1);
}

TEST_F(CommerceStoreLifecycle, UpgradeStepsRunOnceThroughTheStore) {
  exec("INSERT INTO _meta (id, key, value) VALUES (uuid(), 'sample_seeded', '1')");
  run(store().saveCart("shop", {{"p", 2}}, {}));
  upload();
  // Adds one queued change of each type by hand, both in transaction 1, after the queue was
  // emptied.
  for (const char* type : {"commerce_purchase_invoices", "commerce_suppliers"}) {
    exec(std::string("INSERT INTO ks_crud (tx_id, data) VALUES (1, json_object('op', 'PUT', "
                     "'type', '") +
         type + "', 'id', uuid()))");
  }

  run(store().clearStaleDemoCartsIfNeeded());
  EXPECT_EQ(count("carts"), 0);
  EXPECT_EQ(count("_meta", "key = 'demo_history_purged'"), 1);

  // Both rows leave the queue although the result is 1, so do not read the result as a number of
  // queue rows. The repeat returns 0.
  EXPECT_EQ(run(store().dropPurchaseInvoiceOpsIfNeeded()), 1);
  EXPECT_EQ(count("ks_crud"), 0);
  EXPECT_EQ(run(store().dropPurchaseInvoiceOpsIfNeeded()), 0);

  // A cart saved after the purge must survive a second call, since the marker written by the first
  // call stops it from running again.
  run(store().saveCart("shop", {{"p", 1}}, {}));
  run(store().clearStaleDemoCartsIfNeeded());
  EXPECT_EQ(count("carts"), 1);
}

TEST_F(CommerceStoreLifecycle, TheLegacyLedgerMovesOnceAndSetsItsMarker) {
  // The legacy order line names its product by SKU, and this row links SKU-P to product p.
  exec("INSERT INTO commerce_products (id, sku, name) VALUES ('p', 'SKU-P', 'Tea')");
  exec("INSERT INTO orders (id, number, shop_id, date, status, paid, pending) "
       "VALUES ('legacy-1', 'n1', 'shop', '2023-01-01', 'delivered', 1, 0)");
  exec("INSERT INTO order_lines (id, order_id, sku, qty) "
       "VALUES (uuid(), 'legacy-1', 'SKU-P', 2)");
  exec("INSERT INTO payments (id, number, shop_id, date, amount, method, note, pending) "
       "VALUES ('pay-1', 'n2', 'shop', '2023-01-02', 9.5, 'cash', '', 0)");

  EXPECT_TRUE(run(store().migrateLegacyLedgerIfNeeded("rep-7")));

  EXPECT_EQ(count("_meta", "key = 'ledger_migrated'"), 1);
  EXPECT_EQ(state("legacy-1"), "'delivered' NULL NULL NULL");
  // The legacy payment row inserted above names no creator, so the id passed to the migration is
  // recorded instead.
  EXPECT_EQ(text("SELECT created_by FROM commerce_payments WHERE id = 'pay-1'"), "rep-7");
  // Counts cannot be negative, so a sum of zero means that all three legacy tables are empty.
  EXPECT_EQ(count("orders") + count("order_lines") + count("payments"), 0);

  // A repeat call still reports true, even without a rep id, and must not add a second marker.
  EXPECT_TRUE(run(store().migrateLegacyLedgerIfNeeded(std::nullopt)));
  EXPECT_EQ(count("_meta", "key = 'ledger_migrated'"), 1);
}

}  // namespace
}  // namespace dz::store
