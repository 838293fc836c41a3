/*
 * Moves units in and out of the inventory cache, where the stock of a product at a location is the
 * sum of its rows. Each change reads the total first, updates or inserts rows, then reads the
 * total again and throws unless it moved by exactly the quantity asked for. A sale may push the
 * stock below zero, while a transfer is refused beforehand if the total falls short. All
 * statements run in the caller's transaction, so the final check sees the changes just made.
 */
#include "store/inventory_cache.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "model/identifiers.h"
#include "store/inventory_sale_error.h"

namespace dz::store {
namespace {

using engine::SqlCursor;

// A snapshot of a row read before the updates; the quantity is not refreshed as rows are drawn
// down.
struct CacheRowQty {
  std::string id;
  std::int64_t qty = 0;
};

// The sale's own total query names its column total_qty; the transfer's names it total.
std::int64_t readTotal(engine::ConnectionContext& context, const std::string& sql,
                       const char* column, const std::string& productId,
                       const std::string& locationId) {
  const auto total = context.getOptional(
      sql, {productId, locationId},
      [column](const SqlCursor& c) { return c.getInt64Optional(column).value_or(0); });
  // A sum without GROUP BY yields one row even when nothing matches, and COALESCE turns its NULL
  // into 0; the fallbacks here lead to the same 0.
  return total.value_or(0);
}

constexpr const char* kTotalSql =
    "SELECT COALESCE(SUM(qty), 0) AS total FROM commerce_inventory\n"
    "WHERE product_id = ? AND location_id = ?";

std::vector<CacheRowQty> positiveRows(engine::Transaction& transaction, const std::string& sql,
                                      const std::string& productId, const std::string& locationId) {
  return transaction.getAll(sql, {productId, locationId}, [](const SqlCursor& c) {
    return CacheRowQty{c.getString("id"), c.getInt64("qty")};
  });
}

// Empty when the query finds no row for the pair. The queries passed in do not filter on quantity,
// so the row found may hold zero or less.
std::optional<std::string> firstRowId(engine::Transaction& transaction,
                                      const std::string& productId, const std::string& locationId,
                                      const char* sql) {
  return transaction.getOptional(sql, {productId, locationId},
                                 [](const SqlCursor& c) { return c.getString("id"); });
}

void insertRow(engine::Transaction& transaction, const std::string& productId,
               const std::string& locationId, std::int64_t qty) {
  transaction.execute(
      "INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES (?, ?, ?, ?)",
      {model::uuidV7String(), productId, locationId, qty});
}

// Draws the positive rows down in id order, each by at most what it holds; returns what they
// could not cover.
std::int64_t drawDownPositiveRows(engine::Transaction& transaction,
                                  const std::vector<CacheRowQty>& rows, std::int64_t qty,
                                  const char* updateSql) {
  std::int64_t remaining = qty;
  for (const CacheRowQty& row : rows) {
    if (remaining <= 0) break;
    const std::int64_t take = std::min(row.qty, remaining);
    // The quantity is bound twice: once to subtract and once as the guard that keeps the row from
    // going below zero. An update that matches no row is not noticed here, as the remaining count
    // drops regardless; the callers' comparison of totals catches it.
    transaction.execute(updateSql, {take, row.id, take});
    remaining -= take;
  }
  return remaining;
}

}  // namespace

std::int64_t inventoryTotal(engine::ConnectionContext& context, const std::string& productId,
                            const std::string& locationId) {
  return readTotal(context, kTotalSql, "total", productId, locationId);
}

void decrementInventoryForSale(engine::Transaction& transaction, const std::string& productId,
                               const std::string& locationId, std::int64_t qty) {
  static constexpr const char* kSaleTotalSql =
      "SELECT COALESCE(SUM(qty), 0) AS total_qty FROM commerce_inventory\n"
      "WHERE product_id = ? AND location_id = ?";
  const std::int64_t before =
      readTotal(transaction, kSaleTotalSql, "total_qty", productId, locationId);

  const auto rows = positiveRows(transaction,
                                 "SELECT id, qty FROM commerce_inventory\n"
                                 "WHERE product_id = ? AND location_id = ? AND qty > 0\n"
                                 "ORDER BY id",
                                 productId, locationId);
  const std::int64_t remaining = drawDownPositiveRows(
      transaction, rows, qty,
      "UPDATE commerce_inventory SET qty = qty - ?\nWHERE id = ? AND qty >= ?");

  // With rows of 4 and 2 and a sale of 9, both rows drop to 0 and 3 units are left over; the first
  // row then becomes -3, and the total goes from 6 to -3, which is 6 - 9.
  if (remaining >= 1) {
    const auto first = firstRowId(transaction, productId, locationId,
                                  "SELECT id FROM commerce_inventory\n"
                                  "WHERE product_id = ? AND location_id = ?\n"
                                  "ORDER BY id LIMIT 1");
    if (first) {
      transaction.execute("UPDATE commerce_inventory SET qty = qty - ? WHERE id = ?",
                          {remaining, *first});
    } else {
      insertRow(transaction, productId, locationId, -remaining);
    }
  }

  const std::int64_t after =
      readTotal(transaction, kSaleTotalSql, "total_qty", productId, locationId);
  if (after != before - qty) {
    throw InventorySaleError::insufficientStock(productId, locationId, qty, before);
  }
}

void decrementInventory(engine::Transaction& transaction, const std::string& productId,
                        const std::string& locationId, std::int64_t qty) {
  const std::int64_t before = inventoryTotal(transaction, productId, locationId);
  // The total includes negative rows, so a pair with rows of 5 and -2 holds 3 and a request for 4
  // is refused, even though one row alone could cover it.
  if (before < qty) throw InventorySaleError::insufficientStock(productId, locationId, qty, before);

  const auto rows = positiveRows(transaction,
                                 "SELECT id, qty FROM commerce_inventory\n"
                                 "WHERE product_id = ? AND location_id = ? AND qty > 0 ORDER BY id",
                                 productId, locationId);
  const std::int64_t remaining =
      drawDownPositiveRows(transaction, rows, qty,
                           "UPDATE commerce_inventory SET qty = qty - ? WHERE id = ? AND qty >= ?");
  // The positive rows add up to at least the total, so once the total covers a positive quantity
  // nothing should be left over. A negative quantity that gets past the first check is refused
  // here, because the loop stops at once and leaves it unchanged.
  if (remaining != 0) {
    throw InventorySaleError::insufficientStock(productId, locationId, qty, before);
  }

  if (inventoryTotal(transaction, productId, locationId) != before - qty) {
    throw InventorySaleError::insufficientStock(productId, locationId, qty, before);
  }
}

void incrementInventory(engine::Transaction& transaction, const std::string& productId,
                        const std::string& locationId, std::int64_t qty) {
  const std::int64_t before = inventoryTotal(transaction, productId, locationId);
  const auto first = firstRowId(transaction, productId, locationId,
                                "SELECT id FROM commerce_inventory WHERE product_id = ? AND "
                                "location_id = ? ORDER BY id LIMIT 1");
  // The sign of the first row does not matter: adding 5 to a row of -3 leaves 2, so returned units
  // first make up for an earlier oversold sale.
  if (first) {
    transaction.execute("UPDATE commerce_inventory SET qty = qty + ? WHERE id = ?", {qty, *first});
  } else {
    insertRow(transaction, productId, locationId, qty);
  }
  if (inventoryTotal(transaction, productId, locationId) != before + qty) {
    throw InventorySaleError::insufficientStock(productId, locationId, qty, before);
  }
}

}  // namespace dz::store
