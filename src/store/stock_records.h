#pragma once
// The stock records passed between the store and the application state: open FIFO lots, rows
// of the inventory cache, stock locations, availability per product, and the sale plan of one
// order line with the lot slices it takes.
//
// Plain values: copied freely, safe to move between threads. Equality compares every field in
// declaration order (texts by Unicode canonical equivalence, as the domain values do); std::hash
// feeds the same fields in the same order.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/db/sql_cursor.h"

namespace dz::store {

// One open FIFO lot of a product at a location.
struct InventoryLotRow {
  std::string id;
  std::string productId;
  std::string locationId;
  // Cost of one unit; absent when the lot has none or when it cannot be read (`unreadable`).
  std::optional<double> unitCost;
  std::int64_t qtyRemaining = 0;   // units still in the lot
  std::string receivedAt;          // receipt day; lots are consumed in ascending order of it
  // unit_cost holds no amount of money (amount_columns.h): the lot's cost is unknown.
  bool unreadable = false;

  // Reads a lot row by column name: id, product_id, location_id and qty_remaining are
  // required (NULL or missing throws the cursor's error); unit_cost is optional and read as an
  // amount (readAmountColumn); a NULL received_at gives the empty text.
  static InventoryLotRow fromCursor(const engine::SqlCursor& cursor);

  friend bool operator==(const InventoryLotRow& a, const InventoryLotRow& b);
};

// One row of the inventory cache. Several rows of one product and location add up; a row's
// quantity may be negative.
struct InventoryCacheRow {
  std::string id;
  std::string productId;
  std::string locationId;
  std::int64_t qty = 0;

  // Reads id, product_id, location_id and qty, all required.
  static InventoryCacheRow fromCursor(const engine::SqlCursor& cursor);

  friend bool operator==(const InventoryCacheRow& a, const InventoryCacheRow& b);
};

// A stock location: a warehouse or a van. Identified by `id`.
struct SyncedLocation {
  std::string id;
  std::string name;
  std::string type;
  bool isActive = true;
  std::string note;

  // Reads id (required), name (NULL: ""), type (NULL: "store"), is_active (true unless the
  // integer is 0; NULL: true) and note (NULL: "").
  static SyncedLocation fromCursor(const engine::SqlCursor& cursor);

  friend bool operator==(const SyncedLocation& a, const SyncedLocation& b);
};

// The stock of one product: the total and the quantity per location id.
struct ProductAvailability {
  std::int64_t totalQty = 0;
  std::map<std::string, std::int64_t> byLocation;

  friend bool operator==(const ProductAvailability& a, const ProductAvailability& b);
};

// The part of one lot that a movement takes.
struct LotConsumptionSlice {
  std::string lotId;
  std::int64_t qty = 0;  // at least 1
  // The lot's unit cost, 0 when the lot has none; absent when the lot's cost cannot be read, so
  // that the records of the movement carry no cost rather than a made-up one.
  std::optional<double> unitCost = 0.0;

  friend bool operator==(const LotConsumptionSlice& a, const LotConsumptionSlice& b);
};

// The stock movement planned for one order line.
struct SaleLinePlan {
  std::string movementId;  // id of the movement row to write (UUIDv7)
  std::string opId;        // operation id written on the movement row (a separate UUIDv7)
  std::string productId;
  std::string locationId;
  std::int64_t qty = 0;  // the line's full quantity, the movement's quantity
  std::string orderId;   // the order the movement refers to
  // The lots drawn on, oldest first; their quantities add up to at most `qty`.
  std::vector<LotConsumptionSlice> consumptions;

  friend bool operator==(const SaleLinePlan& a, const SaleLinePlan& b);
};

}  // namespace dz::store

template <>
struct std::hash<dz::store::InventoryLotRow> {
  std::size_t operator()(const dz::store::InventoryLotRow& row) const;
};
template <>
struct std::hash<dz::store::InventoryCacheRow> {
  std::size_t operator()(const dz::store::InventoryCacheRow& row) const;
};
template <>
struct std::hash<dz::store::SyncedLocation> {
  std::size_t operator()(const dz::store::SyncedLocation& row) const;
};
template <>
struct std::hash<dz::store::ProductAvailability> {
  std::size_t operator()(const dz::store::ProductAvailability& value) const;
};
template <>
struct std::hash<dz::store::LotConsumptionSlice> {
  std::size_t operator()(const dz::store::LotConsumptionSlice& value) const;
};
template <>
struct std::hash<dz::store::SaleLinePlan> {
  std::size_t operator()(const dz::store::SaleLinePlan& value) const;
};
