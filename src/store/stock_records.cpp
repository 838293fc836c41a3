/*
 * Reads stock rows from a database cursor into plain values and gives those values, and the
 * availability and sale plan types, their equality and hashes. Each fromCursor fills a local row
 * column by column, so an error thrown by the cursor leaves the caller with no half-filled row.
 * Equality and hashing belong together: values that compare equal must hash equal, so a field
 * added to a hash has to take part in the matching operator== as well.
 */
#include "store/stock_records.h"

#include "model/value_hashing.h"
#include "store/amount_columns.h"

namespace dz::store {
namespace {

using model::canonicalEquals;
using model::ValueHasher;

}  // namespace

InventoryLotRow InventoryLotRow::fromCursor(const engine::SqlCursor& cursor) {
  InventoryLotRow row;
  row.id = cursor.getString("id");
  row.productId = cursor.getString("product_id");
  row.locationId = cursor.getString("location_id");
  // The row's own `unreadable` flag goes along with the call, so that a cost that can't be read is
  // kept apart from a lot that simply has none; both leave unitCost absent.
  row.unitCost = readAmountColumn(cursor, "unit_cost", row.unreadable);
  row.qtyRemaining = cursor.getInt64("qty_remaining");
  // The empty text compares less than any day text.
  row.receivedAt = cursor.getStringOptional("received_at").value_or(std::string());
  return row;
}

bool operator==(const InventoryLotRow& a, const InventoryLotRow& b) {
  // Canonical equivalence takes a precomposed é and an e with a combining accent as equal, so the
  // hash of this row has to give both spellings the same value.
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.productId, b.productId) &&
         canonicalEquals(a.locationId, b.locationId) && a.unitCost == b.unitCost &&
         a.qtyRemaining == b.qtyRemaining && canonicalEquals(a.receivedAt, b.receivedAt) &&
         a.unreadable == b.unreadable;
}

InventoryCacheRow InventoryCacheRow::fromCursor(const engine::SqlCursor& cursor) {
  InventoryCacheRow row;
  row.id = cursor.getString("id");
  row.productId = cursor.getString("product_id");
  row.locationId = cursor.getString("location_id");
  row.qty = cursor.getInt64("qty");
  return row;
}

bool operator==(const InventoryCacheRow& a, const InventoryCacheRow& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.productId, b.productId) &&
         canonicalEquals(a.locationId, b.locationId) && a.qty == b.qty;
}

SyncedLocation SyncedLocation::fromCursor(const engine::SqlCursor& cursor) {
  SyncedLocation row;
  row.id = cursor.getString("id");
  row.name = cursor.getStringOptional("name").value_or(std::string());
  // Only a NULL is replaced: a type stored as the empty text stays empty.
  row.type = cursor.getStringOptional("type").value_or(std::string("store"));
  row.isActive = cursor.getBooleanOptional("is_active").value_or(true);
  row.note = cursor.getStringOptional("note").value_or(std::string());
  return row;
}

bool operator==(const SyncedLocation& a, const SyncedLocation& b) {
  return canonicalEquals(a.id, b.id) && canonicalEquals(a.name, b.name) &&
         canonicalEquals(a.type, b.type) && a.isActive == b.isActive &&
         canonicalEquals(a.note, b.note);
}

bool operator==(const ProductAvailability& a, const ProductAvailability& b) {
  // A location listed with quantity 0 is not the same as one left out: {"van": 0} and an empty map
  // are unequal although both totals are 0.
  return a.totalQty == b.totalQty && a.byLocation == b.byLocation;
}

bool operator==(const LotConsumptionSlice& a, const LotConsumptionSlice& b) {
  // An absent cost differs from a cost of 0: 3 units of a lot at no known cost and 3 units of it
  // at 0.0 are unequal slices.
  return canonicalEquals(a.lotId, b.lotId) && a.qty == b.qty && a.unitCost == b.unitCost;
}

bool operator==(const SaleLinePlan& a, const SaleLinePlan& b) {
  // The slices are compared in sequence, so the same lots drawn in another order make a different
  // plan.
  return canonicalEquals(a.movementId, b.movementId) && canonicalEquals(a.opId, b.opId) &&
         canonicalEquals(a.productId, b.productId) &&
         canonicalEquals(a.locationId, b.locationId) && a.qty == b.qty &&
         canonicalEquals(a.orderId, b.orderId) && a.consumptions == b.consumptions;
}

}  // namespace dz::store

using dz::model::ValueHasher;

std::size_t std::hash<dz::store::InventoryLotRow>::operator()(
    const dz::store::InventoryLotRow& r) const {
  return ValueHasher()
      .add(r.id).add(r.productId).add(r.locationId).add(r.unitCost).add(r.qtyRemaining)
      .add(r.receivedAt)
      .value();
}

std::size_t std::hash<dz::store::InventoryCacheRow>::operator()(
    const dz::store::InventoryCacheRow& r) const {
  return ValueHasher().add(r.id).add(r.productId).add(r.locationId).add(r.qty).value();
}

std::size_t std::hash<dz::store::SyncedLocation>::operator()(
    const dz::store::SyncedLocation& r) const {
  return ValueHasher().add(r.id).add(r.name).add(r.type).add(r.isActive).add(r.note).value();
}

std::size_t std::hash<dz::store::ProductAvailability>::operator()(
    const dz::store::ProductAvailability& v) const {
  ValueHasher hasher;
  hasher.add(v.totalQty);
  // The map is ordered by location id, so equal maps feed their entries in the same order.
  for (const auto& [locationId, qty] : v.byLocation) hasher.add(locationId).add(qty);
  return hasher.value();
}

std::size_t std::hash<dz::store::LotConsumptionSlice>::operator()(
    const dz::store::LotConsumptionSlice& v) const {
  return ValueHasher().add(v.lotId).add(v.qty).add(v.unitCost).value();
}

std::size_t std::hash<dz::store::SaleLinePlan>::operator()(
    const dz::store::SaleLinePlan& v) const {
  return ValueHasher()
      .add(v.movementId).add(v.opId).add(v.productId).add(v.locationId).add(v.qty)
      .add(v.orderId).add(v.consumptions)
      .value();
}
