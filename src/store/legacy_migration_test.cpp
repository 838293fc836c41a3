/*
 * Runs the ledger migration against a test database and checks the rows it writes, the legacy rows
 * it leaves, the flag, the upload queue and the log. The fixture seeds a small catalogue, and its
 * helpers insert legacy rows that each test then migrates once or several times. The cases cover a
 * full move, orders that must wait, a catalogue without SKUs, and failures that must leave the
 * data as it was.
 */
#include "store/legacy_migration.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "store/testing/test_commerce_database.h"

namespace dz::store {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The synced catalogue: "A" is p1 (two price rows, the smaller id 4.5), "B" is p2 (no price
// row); p3 has an empty SKU and p4 repeats "A" after p1.
class LegacyMigration : public ::testing::Test {
 protected:
  // Seeding the synced tables queues uploads of its own, so ks_crud is emptied last; the tests can
  // then count only what the migration queued.
  void SetUp() override {
    db.exec(
        "INSERT INTO commerce_products (id, sku, name) VALUES"
        " ('p1', 'A', 'a'), ('p2', 'B', 'b'), ('p3', '', 'c'), ('p4', 'A', 'd')");
    db.exec(
        "INSERT INTO commerce_product_prices (id, product_id, price) VALUES"
        " ('pr-2', 'p1', 9.0), ('pr-1', 'p1', 4.5), ('pr-3', 'p4', 1.0)");
    db.exec("DELETE FROM ks_crud");
  }

  // The shop and the day both derive from the id: "L1" has two characters, so it gets shop-L1 and
  // 2023-05-02. Ids must stay under ten characters to give a two-digit day.
  void legacyOrder(const std::string& id, const std::string& status, int paid = 0) {
    db.exec("INSERT INTO orders (id, number, shop_id, date, status, paid, pending) VALUES ('" + id +
            "', 'N-" + id + "', 'shop-" + id + "', '2023-05-0" + std::to_string(id.size()) +
            "', '" + status + "', " + std::to_string(paid) + ", 0)");
  }
  void legacyLine(const std::string& orderId, const std::string& sku, int qty) {
    db.exec("INSERT INTO order_lines (id, order_id, sku, qty) VALUES (uuid(), '" + orderId +
            "', '" + sku + "', " + std::to_string(qty) + ")");
  }
  // std::to_string writes 12.5 as 12.500000, which SQL reads back as the same number.
  void legacyPayment(const std::string& id, double amount) {
    db.exec(
        "INSERT INTO payments (id, number, shop_id, date, amount, method, note, pending)"
        " VALUES ('" +
        id + "', 'R-1', 'shop-1', '2023-05-02', " + std::to_string(amount) + ", 'cash', 'n', 0)");
  }

  // Drives the coroutine to its end and returns its result: true when the ledger is finished,
  // false when another run is needed.
  bool migrate(std::optional<std::string> createdBy = "rep-7") {
    return db.run(migrateLegacyLedgerIfNeeded(db.queries(), std::move(createdBy)));
  }
  // Gives 1 when the flag is set and 0 when it is not, so tests can compare it directly.
  std::int64_t marker() { return db.count("_meta", "key = 'ledger_migrated' AND value = '1'"); }

  // Declared before the database, so it is constructed first and destroyed last and spans the
  // database's whole life.
  test::StoreLogCapture log;
  test::CommerceDatabase db;
};

// The second half adds an order that would migrate without trouble; it stays in the legacy table,
// which shows that the flag alone stops the run.
TEST_F(LegacyMigration, ADatabaseWithoutLegacyRowsIsMarkedAndNeverReadAgain) {
  legacyLine("stray", "A", 1);  // lines alone do not count
  EXPECT_TRUE(migrate());
  EXPECT_EQ(marker(), 1);
  EXPECT_THAT(log.messages(), IsEmpty());

  legacyOrder("late", "pending");
  legacyLine("late", "A", 1);
  EXPECT_TRUE(migrate());
  EXPECT_EQ(db.count("orders"), 1);
  EXPECT_EQ(db.count("commerce_orders"), 0);
}

TEST_F(LegacyMigration, MovesOrdersAndPaymentsOntoTheSyncedTables) {
  const std::pair<const char*, const char*> statuses[] = {
      {"pending", "pending"},     {"confirmed", "confirmed"}, {"delivered", "delivered"},
      {"cancelled", "cancelled"},  // a cancelled order never becomes a debt
      {"returned", "confirmed"},  {"", "confirmed"},
  };
  int n = 0;
  // The counter gives ids L1 to L6, marks the odd ones as paid and uses the same number as the
  // quantity, so L1 is paid with one unit and L2 unpaid with two.
  for (const auto& [legacy, migrated] : statuses) {
    const std::string id = "L" + std::to_string(++n);
    legacyOrder(id, legacy, n % 2);
    legacyLine(id, "A", n);
  }
  // This second line for L1 makes seven items for six orders; with the two payments that gives the
  // fifteen PUT entries expected in the upload queue.
  legacyLine("L1", "B", 4);
  legacyLine("orphan", "A", 1);
  legacyPayment("P1", 12.5);
  legacyPayment("P2", 3);

  EXPECT_TRUE(migrate());

  // Restarts the count so that each status pairs with the id it was inserted under.
  n = 0;
  for (const auto& [legacy, migrated] : statuses) {
    const std::string id = "L" + std::to_string(++n);
    EXPECT_EQ(db.text("SELECT status FROM commerce_orders WHERE id = '" + id + "'"), migrated)
        << legacy;
  }
  // quote() keeps NULL apart from an empty string. The run of values reads as paid 1, discount
  // 0.0, empty note, empty created_by, then NULL for the superseded order.
  EXPECT_EQ(
      db.text("SELECT quote(customer_id) || quote(order_date) || quote(paid) || quote(discount) ||"
              " quote(note) || quote(created_by) || quote(supersedes_order_id) ||"
              " quote(fulfillment_mode) || quote(delivery_date) || quote(number) ||"
              " quote(edited) || quote(lifecycle_op) || quote(manifest_op)"
              " FROM commerce_orders WHERE id = 'L1'"),
      "'shop-L1''2023-05-02'10.0''''NULL'van'NULLNULLNULLNULLNULL");
  // Each line at its product's price: the price row of smallest id, 0 without one.
  EXPECT_THAT(db.texts("SELECT product_id || ' ' || quantity || ' ' || unit_price || ' ' ||"
                       " quote(note) || ' ' || length(id) FROM commerce_order_items"
                       " WHERE order_id = 'L1' ORDER BY rowid"),
              ElementsAre("p1 1 4.5 '' 36", "p2 4 0.0 '' 36"));
  // number and order_id are NULL because the migration's insert does not name them. The amount 3
  // comes back as 3.0 since the column is real.
  EXPECT_THAT(
      db.texts("SELECT id || ' ' || customer_id || ' ' || payment_date || ' ' || amount ||"
               " ' ' || method || ' ' || note || ' ' || created_by || ' ' ||"
               " quote(number) || ' ' || quote(order_id) FROM commerce_payments ORDER BY id"),
      ElementsAre("P1 shop-1 2023-05-02 12.5 cash n rep-7 NULL NULL",
                  "P2 shop-1 2023-05-02 3.0 cash n rep-7 NULL NULL"));
  // The migrated legacy rows are gone; a line of no legacy order stays.
  EXPECT_EQ(db.count("orders"), 0);
  EXPECT_EQ(db.count("payments"), 0);
  // Lines are deleted by the id of a moved order, so one whose order never existed is not touched.
  EXPECT_THAT(db.texts("SELECT order_id FROM order_lines"), ElementsAre("orphan"));
  EXPECT_EQ(marker(), 1);
  // Uploaded like new writes, and no stock taken.
  EXPECT_EQ(db.count("ks_crud", "json_extract(data, '$.op') = 'PUT'"), 6 + 7 + 2);
  // Counts cannot be negative, so a zero sum proves both tables empty.
  EXPECT_EQ(db.count("commerce_inventory_movements") + db.count("order_line_sources"), 0);
  EXPECT_THAT(log.messages(),
              ElementsAre("migrated 6 legacy order(s) + 2 payment(s) onto synced tables"));
}

// L2 has one line that resolves (A) and one that does not (Z), so it must wait as a whole while L1
// and the payment move. Once a product with SKU Z exists, the second run finishes the job.
TEST_F(LegacyMigration, AnOrderWithAnUnknownSkuWaitsForTheProduct) {
  legacyOrder("L1", "confirmed");
  legacyLine("L1", "A", 1);
  legacyOrder("L2", "confirmed");
  legacyLine("L2", "A", 2);
  legacyLine("L2", "Z", 3);
  legacyPayment("P1", 5);

  EXPECT_FALSE(migrate());
  EXPECT_THAT(db.texts("SELECT id FROM commerce_orders"), ElementsAre("L1"));
  EXPECT_EQ(db.count("commerce_order_items", "order_id = 'L2'"), 0);
  EXPECT_THAT(db.texts("SELECT id FROM orders"), ElementsAre("L2"));
  // Both lines stay, including the one for A, so the later run can rebuild the complete order.
  EXPECT_EQ(db.count("order_lines", "order_id = 'L2'"), 2);
  EXPECT_EQ(db.count("commerce_payments"), 1);
  EXPECT_EQ(db.count("payments"), 0);
  EXPECT_EQ(marker(), 0);
  // The log counts what was read, not what moved.
  EXPECT_THAT(log.messages(),
              ElementsAre("migrated 2 legacy order(s) + 1 payment(s) onto synced tables"));

  db.exec("INSERT INTO commerce_products (id, sku) VALUES ('p9', 'Z')");
  // This run sees only L2, because the first one removed the legacy rows of L1 and the payment.
  EXPECT_TRUE(migrate());
  EXPECT_THAT(db.texts("SELECT product_id || ' ' || quantity FROM commerce_order_items"
                       " WHERE order_id = 'L2' ORDER BY rowid"),
              ElementsAre("p1 2", "p9 3"));
  EXPECT_EQ(db.count("orders") + db.count("order_lines"), 0);
  EXPECT_EQ(marker(), 1);
}

// Repeating the run gives the same answer: an order without lines neither moves nor lets the flag
// be set.
TEST_F(LegacyMigration, AnOrderWithoutLinesKeepsTheMigrationOpen) {
  legacyOrder("L1", "confirmed");
  EXPECT_FALSE(migrate());
  EXPECT_FALSE(migrate());
  EXPECT_THAT(db.texts("SELECT id FROM orders"), ElementsAre("L1"));
  EXPECT_EQ(db.count("commerce_orders"), 0);
  EXPECT_EQ(marker(), 0);
}

// With p3 already holding an empty SKU, these updates leave no usable one. The payment stays too,
// although it needs no product, since the run ends before its write transaction.
TEST_F(LegacyMigration, WithoutAnyProductSkuNothingChanges) {
  db.exec("UPDATE commerce_products SET sku = NULL WHERE id IN ('p1', 'p4')");
  db.exec("UPDATE commerce_products SET sku = '' WHERE id = 'p2'");
  legacyPayment("P1", 5);
  EXPECT_FALSE(migrate());
  EXPECT_EQ(db.count("payments"), 1);
  EXPECT_EQ(db.count("commerce_payments"), 0);
  EXPECT_EQ(marker(), 0);
  EXPECT_THAT(log.messages(), IsEmpty());
}

TEST_F(LegacyMigration, AnAbsentRepWritesPaymentsWithAnEmptyCreatedBy) {
  legacyPayment("P1", 5);
  EXPECT_TRUE(migrate(std::nullopt));
  EXPECT_EQ(db.text("SELECT quote(created_by) FROM commerce_payments"), "''");
}

// Orders are inserted before payments, so the trigger fires after L1 and its item were written;
// finding neither afterwards proves the rollback.
TEST_F(LegacyMigration, AFailureWritesNothing) {
  legacyOrder("L1", "confirmed");
  legacyLine("L1", "A", 1);
  legacyPayment("P1", 5);
  db.exec(
      "CREATE TRIGGER refuse BEFORE INSERT ON commerce_payments"
      " BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_THROW(migrate(), engine::DarireruError);
  EXPECT_EQ(db.count("commerce_orders") + db.count("commerce_order_items"), 0);
  // One order, one line and one payment, all still in the legacy tables.
  EXPECT_EQ(db.count("orders") + db.count("order_lines") + db.count("payments"), 3);
  EXPECT_EQ(db.count("ks_crud"), 0);
  EXPECT_EQ(marker(), 0);
  EXPECT_THAT(log.messages(), IsEmpty());

  // A legacy row with a NULL where a value is required fails the read before anything is written.
  db.exec("DROP TRIGGER refuse");
  // Legacy rows are read before the write transaction starts, so the NULL method stops the run
  // during the read, with a cursor error instead of a database error.
  db.exec("UPDATE payments SET method = NULL");
  EXPECT_THROW(migrate(), engine::SqlCursorError);
  EXPECT_EQ(db.count("commerce_orders"), 0);
}

}  // namespace
}  // namespace dz::store
