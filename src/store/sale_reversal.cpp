/*
 * Undoes the stock effects of an order's sale movements and tells whether an order has such
 * movements. reverseOrderSale loads the movements first, then uses each one's consumption rows to
 * refill the lots before deleting those rows, since they alone say how much each lot gave.
 * returnToCache then credits the movement's quantity, and the movements themselves go last, in one
 * statement. The caller's transaction has to hold all of these steps together.
 */
#include "store/sale_reversal.h"

#include <cstdint>

#include "model/identifiers.h"

namespace dz::store {
namespace {

using engine::SqlCursor;

struct SaleMovement {
  std::string id;
  std::string productId;
  std::string fromLocationId;
  std::int64_t qty = 0;
};

// The units one movement took from one lot. Their sum can be below the movement's qty, when the
// lots did not cover the sale.
struct Consumption {
  std::string lotId;
  std::int64_t qty = 0;
};

// Restores the total, not the split between rows. If a sale of 4 turned rows of 1 and 6 into 0 and
// 3, the return makes them 4 and 3, again 7 in all.
void returnToCache(engine::Transaction& transaction, const SaleMovement& movement) {
  const auto first = transaction.getOptional(
      "SELECT id FROM commerce_inventory\n"
      "WHERE product_id = ? AND location_id = ?\n"
      "ORDER BY id LIMIT 1",
      {movement.productId, movement.fromLocationId},
      [](const SqlCursor& c) { return c.getString("id"); });
  if (first) {
    transaction.execute("UPDATE commerce_inventory SET qty = qty + ? WHERE id = ?",
                        {movement.qty, *first});
  } else {
    transaction.execute(
        "INSERT INTO commerce_inventory (id, product_id, location_id, qty) VALUES (?, ?, ?, ?)",
        {model::uuidV7String(), movement.productId, movement.fromLocationId, movement.qty});
  }
}

}  // namespace

std::vector<std::string> reverseOrderSale(engine::Transaction& transaction,
                                          const std::string& orderId) {
  const auto movements = transaction.getAll(
      "SELECT id, product_id, from_location_id, qty\n"
      "FROM commerce_inventory_movements\n"
      "WHERE ref_type = 'order' AND ref_id = ? AND type = 'sale'",
      {orderId}, [](const SqlCursor& c) {
        return SaleMovement{c.getString("id"), c.getString("product_id"),
                            c.getStringOptional("from_location_id").value_or(std::string()),
                            c.getInt64("qty")};
      });
  if (movements.empty()) return {};

  std::vector<std::string> removed;
  for (const SaleMovement& movement : movements) {
    const auto consumptions = transaction.getAll(
        "SELECT lot_id, qty FROM commerce_inventory_lot_consumptions WHERE movement_id = ?",
        {movement.id}, [](const SqlCursor& c) {
          return Consumption{c.getString("lot_id"), c.getInt64("qty")};
        });
    for (const Consumption& consumption : consumptions) {
      // Adding to the current value keeps what other sales have taken from the lot since. An id
      // that matches no row updates nothing and raises no error.
      transaction.execute(
          "UPDATE commerce_inventory_lots SET qty_remaining = qty_remaining + ? WHERE id = ?",
          {consumption.qty, consumption.lotId});
    }
    transaction.execute("DELETE FROM commerce_inventory_lot_consumptions WHERE movement_id = ?",
                        {movement.id});
    // Credits the whole movement and not the consumption sum: a sale of 6 that drew 4 from lots
    // returns 4 to lots and 6 to the cache.
    returnToCache(transaction, movement);
    removed.push_back(movement.id);
  }
  // Uses the same conditions as the first query, so the rows deleted are the ones whose stock was
  // just returned.
  transaction.execute(
      "DELETE FROM commerce_inventory_movements WHERE ref_type = 'order' AND ref_id = ? AND "
      "type = 'sale'",
      {orderId});
  return removed;
}

bool holdsSaleStock(engine::Transaction& transaction, const std::string& orderId) {
  return transaction
      .getOptional(
          "SELECT 1 AS held FROM commerce_inventory_movements\n"
          "WHERE ref_type = 'order' AND ref_id = ? AND type = 'sale' LIMIT 1",
          {orderId}, [](const SqlCursor& c) { return c.getInt64("held"); })
      .has_value();
}

}  // namespace dz::store
