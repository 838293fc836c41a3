/*
 * Moves legacy orders and payments onto the synced tables in two stages: a coroutine reads
 * everything on read connections, then one write transaction inserts the synced rows and deletes
 * the legacy ones. The coroutine checks the flag first, gathers orders, lines, payments and
 * catalogue into a LegacyLedger, and passes it by reference to the write step. That step sets the
 * flag only when no order stayed behind, so an unfinished migration is taken up again by a later
 * call.
 */
#include "store/legacy_migration.h"

#include <algorithm>
#include <utility>

#include "model/identifiers.h"
#include "store/meta_flags.h"
#include "store/place_order.h"
#include "store/store_log.h"

namespace dz::store {
namespace {

using engine::SqlCursor;

struct CatalogRow {
  std::string sku;
  LegacyCatalogEntry entry;
};

// Matches exactly and case-sensitively: "delivered" is kept, while "returned", "Delivered" and ""
// all become "confirmed".
std::string migratedStatus(const std::string& legacyStatus) {
  const bool kept = std::find(kKeptLegacyStatuses.begin(), kKeptLegacyStatuses.end(),
                              legacyStatus) != kKeptLegacyStatuses.end();
  return kept ? legacyStatus : "confirmed";
}

// The items of `order`, or nullopt when it has no lines or a line whose SKU no product has.
std::optional<std::vector<OrderItemWrite>> resolvedItems(const LegacyLedger& ledger,
                                                         const LegacyOrderRow& order) {
  const auto lines = ledger.linesByOrder.find(order.id);
  if (lines == ledger.linesByOrder.end() || lines->second.empty()) return std::nullopt;
  std::vector<OrderItemWrite> items;
  // One unknown SKU discards the items gathered so far, because an order moves whole or not at
  // all; a partly moved order would lose the line when its legacy rows are deleted.
  for (const LegacyLineRow& line : lines->second) {
    const auto product = ledger.catalogBySku.find(line.sku);
    if (product == ledger.catalogBySku.end()) return std::nullopt;
    // The legacy line carries no price, so today's catalogue price stands in for it, 0 when the
    // product has none.
    items.push_back({product->second.productId, line.qty, product->second.price, ""});
  }
  return items;
}

}  // namespace

LegacyOrderRow LegacyOrderRow::fromCursor(const SqlCursor& c) {
  // The values fill the struct by position, so their order must follow the field order in the
  // header.
  return {c.getString("id"), c.getString("shop_id"), c.getString("date"), c.getString("status"),
          c.getInt64Optional("paid").value_or(0) != 0};
}

LegacyLineRow LegacyLineRow::fromCursor(const SqlCursor& c) {
  return {c.getString("order_id"), c.getString("sku"), c.getInt64("qty")};
}

LegacyPaymentRow LegacyPaymentRow::fromCursor(const SqlCursor& c) {
  return {c.getString("id"),     c.getString("shop_id"), c.getString("date"),
          c.getDouble("amount"), c.getString("method"),  c.getString("note")};
}

bool migrateLegacyLedger(engine::Transaction& transaction, const LegacyLedger& ledger,
                         const std::string& createdBy) {
  bool leftBehind = false;
  // Only ids collected here have their legacy rows deleted, which is what keeps unresolved orders
  // and their lines in place.
  std::vector<std::string> migrated;
  for (const LegacyOrderRow& legacy : ledger.orders) {
    const auto items = resolvedItems(ledger, legacy);
    if (!items) {
      leftBehind = true;
      continue;
    }
    NewOrder order;
    order.orderId = legacy.id;
    order.customerId = legacy.shopId;
    order.orderDate = legacy.date;
    order.status = migratedStatus(legacy.status);
    order.paid = legacy.paid;
    order.fulfillmentMode = "van";
    insertOrderRow(transaction, order);
    insertOrderItems(transaction, order.orderId, *items);
    migrated.push_back(legacy.id);
  }
  // Payments need no product lookup, so they move even when some orders stay behind.
  for (const LegacyPaymentRow& payment : ledger.payments) {
    transaction.execute(
        "INSERT INTO commerce_payments (id, customer_id, payment_date, amount, method, note, "
        "created_by) VALUES (?, ?, ?, ?, ?, ?, ?)",
        {payment.id, payment.shopId, payment.date, payment.amount, payment.method, payment.note,
         createdBy});
  }
  for (const std::string& orderId : migrated) {
    transaction.execute("DELETE FROM order_lines WHERE order_id = ?", {orderId});
    transaction.execute("DELETE FROM orders WHERE id = ?", {orderId});
  }
  // Emptying the table keeps a later run, made for orders left behind, from inserting the same
  // payments again.
  transaction.execute("DELETE FROM payments");
  // Set inside the same transaction as the moves, so flag and data commit or roll back together.
  if (!leftBehind) setMetaFlag(transaction, kLedgerMigratedFlag);
  return leftBehind;
}

boost::asio::awaitable<bool> migrateLegacyLedgerIfNeeded(engine::Queries& db,
                                                         std::optional<std::string> createdBy) {
  const bool migratedBefore = co_await db.readLock([](engine::ConnectionContext& context) {
    return metaFlagIsSet(context, kLedgerMigratedFlag);
  });
  if (migratedBefore) co_return true;

  LegacyLedger ledger;
  ledger.orders = co_await db.getAll("SELECT id, shop_id, date, status, paid FROM orders",
                                     &LegacyOrderRow::fromCursor);
  const auto lines =
      co_await db.getAll("SELECT order_id, sku, qty FROM order_lines", &LegacyLineRow::fromCursor);
  ledger.payments =
      co_await db.getAll("SELECT id, shop_id, date, amount, method, note FROM payments",
                         &LegacyPaymentRow::fromCursor);

  // Lines without any order or payment do not keep the migration open.
  if (ledger.orders.empty() && ledger.payments.empty()) {
    co_await db.writeTransaction(
        [](engine::Transaction& transaction) { setMetaFlag(transaction, kLedgerMigratedFlag); });
    co_return true;
  }

  // Price ids are text, so the smallest is the first in text order: "pr-10" would come before
  // "pr-2". Without a price row the subquery gives NULL, read below as 0.
  const auto catalog = co_await db.getAll(
      "SELECT p.sku AS sku, p.id AS id,\n"
      "       (SELECT pp.price FROM commerce_product_prices pp WHERE pp.product_id = p.id ORDER BY "
      "pp.id LIMIT 1) AS price\n"
      "FROM commerce_products p\n"
      "WHERE p.sku IS NOT NULL AND p.sku <> ''",
      [](const SqlCursor& c) {
        return CatalogRow{c.getString("sku"),
                          {c.getString("id"), c.getDoubleOptional("price").value_or(0)}};
      });
  // try_emplace ignores a SKU already present, so the first product read wins.
  for (const CatalogRow& row : catalog) ledger.catalogBySku.try_emplace(row.sku, row.entry);
  // Returns before any write, so payments also wait until some product has a SKU.
  if (ledger.catalogBySku.empty()) co_return false;

  for (const LegacyLineRow& line : lines) ledger.linesByOrder[line.orderId].push_back(line);

  const std::string rep = createdBy.value_or(std::string());
  // Capturing by reference is sound because both objects live in this coroutine's frame, which
  // stays suspended until the transaction ends.
  const bool leftBehind =
      co_await db.writeTransaction([&ledger, &rep](engine::Transaction& transaction) {
        return migrateLegacyLedger(transaction, ledger, rep);
      });
  storeLog().notice("migrated " + std::to_string(ledger.orders.size()) + " legacy order(s) + " +
                    std::to_string(ledger.payments.size()) + " payment(s) onto synced tables");
  // The write step reports "left behind", the caller expects "finished", hence the negation.
  co_return !leftBehind;
}

}  // namespace dz::store
