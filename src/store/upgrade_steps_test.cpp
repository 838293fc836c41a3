/*
 * Runs the upgrade steps against a real database and checks the rows, flags and log lines they
 * leave. The tests cover a first run, a repeated run, a database with nothing to clean and a
 * clean-up that fails halfway.
 */
#include "store/upgrade_steps.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/testing/test_commerce_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class UpgradeSteps : public ::testing::Test {
 protected:
  void addCart(const std::string& shop) {
    db.exec("INSERT INTO carts (id, shop_id, product_id, qty, note) VALUES (uuid(), '" + shop +
            "', 'p', 2, '')");
  }
  // The value 'x' differs from the "1" the steps write; the tests expect such a flag to count as
  // set all the same.
  void setFlag(const std::string& key) {
    db.exec("INSERT INTO _meta (id, key, value) VALUES (uuid(), '" + key + "', 'x')");
  }
  // Queues an upload entry of `type` as the sync core would.
  void queue(const std::string& type, const std::string& id) {
    db.exec("INSERT INTO ks_crud (tx_id, data) VALUES (1, json_object('op', 'PUT', 'type', '" +
            type + "', 'id', '" + id + "', 'data', json_object()))");
  }
  // Ordered by queue id, so expectations can list the surviving entries in the order they were
  // queued.
  std::vector<std::string> queuedTypes() {
    return db.texts("SELECT json_extract(data, '$.type') FROM ks_crud ORDER BY id");
  }

  // Declared before db, so it is constructed first and destroyed last, and the capture covers the
  // database's whole life.
  test::StoreLogCapture log;
  test::CommerceDatabase db;
};

TEST_F(UpgradeSteps, ADemoSeededDatabaseLosesItsCartsOnce) {
  setFlag("sample_seeded");
  addCart("shop-1");
  addCart("shop-2");
  db.run(clearStaleDemoCartsIfNeeded(db.queries()));
  EXPECT_EQ(db.count("carts"), 0);
  EXPECT_EQ(db.text("SELECT value FROM _meta WHERE key = 'demo_history_purged'"), "1");
  EXPECT_THAT(log.messages(), ElementsAre("cleared stale demo carts on upgrade"));

  // A cart added after the clean-up belongs to the user; the second call must leave it, write no
  // second flag row and log nothing more.
  addCart("shop-1");
  db.run(clearStaleDemoCartsIfNeeded(db.queries()));
  EXPECT_EQ(db.count("carts"), 1);
  EXPECT_EQ(db.count("_meta", "key = 'demo_history_purged'"), 1);
  EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(UpgradeSteps, ADatabaseWithoutDemoDataKeepsItsCarts) {
  addCart("shop-1");
  db.run(clearStaleDemoCartsIfNeeded(db.queries()));
  EXPECT_EQ(db.count("carts"), 1);
  // Without the seeded flag the step writes nothing at all, not even its own flag.
  EXPECT_EQ(db.count("_meta"), 0);
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(UpgradeSteps, QueuedPurchaseChangesAreDroppedOnceAndInvoicesCounted) {
  queue("commerce_purchase_invoices", "inv-1");
  queue("commerce_orders", "order-1");
  queue("commerce_purchase_invoices", "inv-2");
  queue("commerce_purchase_invoice_items", "item-1");
  queue("commerce_suppliers", "sup-1");
  queue("commerce_supplier_payments", "pay-1");

  // Five of the six entries are removed, but the result is 2 because only the invoices are
  // counted.
  EXPECT_EQ(db.run(dropPurchaseInvoiceOpsIfNeeded(db.queries())), 2);
  EXPECT_THAT(queuedTypes(), ElementsAre("commerce_orders"));
  EXPECT_EQ(db.text("SELECT value FROM _meta WHERE key = 'purchase_ops_purged'"), "1");
  EXPECT_THAT(log.messages(),
              ElementsAre("dropped 2 unsynced purchase invoice op(s) on upgrade (receiving moved "
                          "to web)"));

  // An invoice queued once the flag is set must stay in the queue, and the call returns 0.
  queue("commerce_purchase_invoices", "inv-3");
  EXPECT_EQ(db.run(dropPurchaseInvoiceOpsIfNeeded(db.queries())), 0);
  EXPECT_THAT(queuedTypes(), ElementsAre("commerce_orders", "commerce_purchase_invoices"));
  EXPECT_EQ(log.messages().size(), 1u);
}

TEST_F(UpgradeSteps, SupplierChangesAloneAreDroppedWithoutALogLine) {
  queue("commerce_supplier_payments", "pay-1");
  queue("commerce_suppliers", "sup-1");
  // The result is 0 here although two entries go, so 0 alone does not mean that the step was
  // skipped; the flag row shows that it ran.
  EXPECT_EQ(db.run(dropPurchaseInvoiceOpsIfNeeded(db.queries())), 0);
  EXPECT_THAT(queuedTypes(), IsEmpty());
  EXPECT_EQ(db.count("_meta", "key = 'purchase_ops_purged'"), 1);
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(UpgradeSteps, AFailedCleanUpLeavesTheFlagUnsetForTheNextStart) {
  setFlag("sample_seeded");
  addCart("shop-1");
  // The trigger rejects the flag's insert, which comes after the carts were deleted in the same
  // transaction. The cart can therefore survive only if the delete is rolled back.
  db.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON _meta WHEN NEW.key = 'demo_history_purged'"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(db.run(clearStaleDemoCartsIfNeeded(db.queries())), engine::DarireruError);
  EXPECT_EQ(db.count("carts"), 1);
  EXPECT_EQ(db.count("_meta", "key = 'demo_history_purged'"), 0);
  EXPECT_THAT(log.messages(), IsEmpty());

  // With the obstacle gone, the next call finds the flag unset and completes the clean-up.
  db.exec("DROP TRIGGER refuse");
  db.run(clearStaleDemoCartsIfNeeded(db.queries()));
  EXPECT_EQ(db.count("carts"), 0);
}

}  // namespace
}  // namespace dz::store
