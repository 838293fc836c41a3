/*
 * Carries out a stock load inside the caller's transaction. For each line, loadVan compares the
 * source's open lots with its cache total, hands the part both can cover to moveUnits and, if
 * asked, the remainder to createUnits. Both helpers change three things together: lots, cache
 * totals and the movement journal, so these stay in step only if the whole transaction commits or
 * rolls back. Orders are marked after the last line.
 */
#include "store/van_load.h"

#include <algorithm>
#include <cstdint>

#include "model/day_text.h"
#include "model/identifiers.h"
#include "store/fifo.h"
#include "store/inventory_cache.h"
#include "store/lot_consumption.h"
#include "store/pending_create.h"

namespace dz::store {
namespace {

// Sums what is left in the lots of one product at one location. Lots at or below zero are left
// out, so a negative one cannot lower the sum, and no matching lot gives 0 through COALESCE.
std::int64_t openLotTotal(engine::Transaction& transaction, const std::string& productId,
                          const std::string& locationId) {
  const auto total = transaction.getOptional(
      "SELECT COALESCE(SUM(qty_remaining), 0) AS total\n"
      "FROM commerce_inventory_lots\n"
      "WHERE product_id = ? AND location_id = ? AND qty_remaining > 0",
      {productId, locationId},
      [](const engine::SqlCursor& c) { return c.getInt64Optional("total").value_or(0); });
  return total.value_or(0);
}

// Shared start of both movement inserts; the caller appends its VALUES list, which must follow
// this column order. The closing newline keeps the appended text apart.
constexpr const char* kInsertMovementSql =
    "INSERT INTO commerce_inventory_movements\n"
    "    (id, type, product_id, from_location_id, to_location_id,\n"
    "     qty, ref_type, ref_id, op_id, created_by, created_at)\n";

// Expects `moved` to be at least 1 and no more than the open lots hold, which loadVan ensures by
// its minimum.
void moveUnits(engine::Transaction& transaction, const VanLoad& load, const std::string& productId,
               std::int64_t moved, const std::string& today) {
  // Chosen before anything is written, because the consumptions and the new lots refer to the
  // movement, whose own row is inserted last.
  const std::string movementId = model::uuidV7String();
  const std::string movementOpId = model::uuidV7String();
  const auto lots = openLots(transaction, productId, load.sourceLocationId);
  const auto slices = planLotConsumption(productId, load.sourceLocationId, moved, lots);
  // One destination lot per slice keeps different costs apart. Moving 6 from lots of 4 at 2.5 and
  // 2 at 0 gives two lots, 4 at 2.5 and 2 at 0, not one with an averaged cost.
  for (const LotConsumptionSlice& slice : slices) {
    consumeLotSlice(transaction, movementId, productId, load.sourceLocationId, slice);
    const std::string lotId = model::uuidV7String();
    // The slice quantity is bound twice, since a new lot starts with everything it received still
    // remaining. Its date is the load's day, not the source lot's.
    transaction.execute(
        "INSERT INTO commerce_inventory_lots\n"
        "    (id, product_id, location_id, unit_cost,\n"
        "     qty_received, qty_remaining, received_at,\n"
        "     source_movement_id, op_id)\n"
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {lotId, productId, load.destinationLocationId, slice.unitCost, slice.qty, slice.qty, today,
         movementId, model::uuidV7String()});
  }
  // Both totals change by the same amount, so a transfer leaves the product's overall stock as it
  // was.
  decrementInventory(transaction, productId, load.sourceLocationId, moved);
  incrementInventory(transaction, productId, load.destinationLocationId, moved);
  transaction.execute(
      std::string(kInsertMovementSql) + "VALUES (?, 'transfer', ?, ?, ?, ?, 'load', ?, ?, ?, ?)",
      {movementId, productId, load.sourceLocationId, load.destinationLocationId, moved,
       load.referenceId, movementOpId, load.createdBy, today});
}

// Books units that have no source: the cost is a literal 0, the movement's origin is NULL and no
// source total is touched. Unlike in moveUnits, the lot and its movement share one op_id, and the
// lot insert names no source movement.
void createUnits(engine::Transaction& transaction, const VanLoad& load,
                 const std::string& productId, std::int64_t created, const std::string& today) {
  const std::string movementId = model::uuidV7String();
  const std::string opId = model::uuidV7String();
  const std::string lotId = model::uuidV7String();
  transaction.execute(
      "INSERT INTO commerce_inventory_lots\n"
      "    (id, product_id, location_id, unit_cost,\n"
      "     qty_received, qty_remaining, received_at, op_id)\n"
      "VALUES (?, ?, ?, 0, ?, ?, ?, ?)",
      {lotId, productId, load.destinationLocationId, created, created, today, opId});
  incrementInventory(transaction, productId, load.destinationLocationId, created);
  transaction.execute(
      std::string(kInsertMovementSql) + "VALUES (?, 'receipt', ?, NULL, ?, ?, 'load', ?, ?, ?, ?)",
      {movementId, productId, load.destinationLocationId, created, load.referenceId, opId,
       load.createdBy, today});
}

}  // namespace

VanLoadResult loadVan(engine::Transaction& transaction, const VanLoad& load,
                      const std::string& today) {
  VanLoadResult result;
  for (const VanLoadLine& line : load.lines) {
    if (line.loaded < 1) continue;
    // Both totals are read again for every line, because an earlier line for the same product has
    // already lowered them. With 5 in stock, two lines of 2 see 5 and then 3.
    const std::int64_t lotTotal = openLotTotal(transaction, line.productId, load.sourceLocationId);
    const std::int64_t cacheTotal =
        inventoryTotal(transaction, line.productId, load.sourceLocationId);
    // A source whose cache total is negative has nothing to give: moving a negative amount would
    // shrink the transfer and inflate what is created out of nothing.
    const std::int64_t moved =
        std::max<std::int64_t>(0, std::min({cacheTotal, lotTotal, line.loaded}));
    // `moved` never exceeds the line, so this cannot be negative. With a cache of 8, lots of 6 and
    // a line of 10, 6 are moved and 4 created; with a cache of -3 and a line of 4, 0 are moved and
    // 4 created.
    const std::int64_t created = load.createMissing ? line.loaded - moved : 0;
    result.transferred += moved;
    result.created += created;
    // The guards keep movements and lots of quantity 0 from being written.
    if (moved >= 1) moveUnits(transaction, load, line.productId, moved, today);
    if (created >= 1) createUnits(transaction, load, line.productId, created, today);
  }
  markOrdersLoaded(transaction, load.destinationLocationId, load.orderIds);
  return result;
}

VanLoadResult loadVan(engine::Transaction& transaction, const VanLoad& load) {
  // The day is read once, so a load that runs across midnight still carries a single date.
  return loadVan(transaction, load, model::todayDayString());
}

void markOrdersLoaded(engine::Transaction& transaction, const std::string& locationId,
                      const std::vector<std::string>& orderIds) {
  for (const std::string& orderId : orderIds) {
    // Asked per order, since one load may mix both kinds. An order whose creation was already
    // handed to an upload counts as not pending and takes the second branch.
    if (isPendingCreate(transaction, orderId)) {
      transaction.execute("UPDATE commerce_orders SET loaded_location_id = ? WHERE id = ?",
                          {locationId, orderId});
    } else {
      transaction.execute(
          "UPDATE commerce_orders SET loaded_location_id = ?, manifest_op = 'load' WHERE id = ?",
          {locationId, orderId});
    }
  }
}

}  // namespace dz::store
