/*
 * Lists the lots that still hold units of a product and takes slices out of them, one consumption
 * row per slice. consumeLotSlice reads the lot through lotRemaining before and after its writes,
 * all in the one transaction, and reports a shortage by throwing, so undoing a half-done slice is
 * left to the caller's rollback.
 */
#include "store/lot_consumption.h"

#include "model/identifiers.h"
#include "store/inventory_sale_error.h"

namespace dz::store {
namespace {

std::int64_t lotRemaining(engine::Transaction& transaction, const std::string& lotId) {
  const auto remaining = transaction.getOptional(
      "SELECT qty_remaining FROM commerce_inventory_lots WHERE id = ?", {lotId},
      [](const engine::SqlCursor& c) { return c.getInt64Optional("qty_remaining").value_or(0); });
  // A missing lot and a NULL quantity both come out as 0, so either one looks like an empty lot to
  // consumeLotSlice.
  return remaining.value_or(0);
}

}  // namespace

std::vector<InventoryLotRow> openLots(engine::ConnectionContext& context,
                                      const std::string& productId, const std::string& locationId) {
  return context.getAll(
      "SELECT id, product_id, location_id, unit_cost, qty_remaining, received_at\n"
      "FROM commerce_inventory_lots\n"
      "WHERE product_id = ? AND location_id = ? AND qty_remaining > 0\n"
      "ORDER BY received_at, id",
      {productId, locationId}, &InventoryLotRow::fromCursor);
}

void consumeLotSlice(engine::Transaction& transaction, const std::string& movementId,
                     const std::string& productId, const std::string& locationId,
                     const LotConsumptionSlice& slice) {
  const std::int64_t before = lotRemaining(transaction, slice.lotId);
  if (before < slice.qty) {
    throw InventorySaleError::insufficientStock(productId, locationId, slice.qty, before);
  }
  transaction.execute(
      "INSERT INTO commerce_inventory_lot_consumptions\n"
      "    (id, movement_id, lot_id, qty, unit_cost)\n"
      "VALUES (?, ?, ?, ?, ?)",
      {model::uuidV7String(), movementId, slice.lotId, slice.qty, slice.unitCost});
  transaction.execute(
      "UPDATE commerce_inventory_lots\n"
      "SET qty_remaining = qty_remaining - ?\n"
      "WHERE id = ? AND qty_remaining >= ?",
      {slice.qty, slice.lotId, slice.qty});
  // When the guard in the update fails, the statement matches no row and raises nothing; this
  // second read is what reveals it. With 10 before and a slice of 3 it must find 7.
  if (lotRemaining(transaction, slice.lotId) != before - slice.qty) {
    throw InventorySaleError::insufficientStock(productId, locationId, slice.qty, before);
  }
}

}  // namespace dz::store
