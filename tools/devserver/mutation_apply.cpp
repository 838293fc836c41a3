/*
 * Applies uploaded operations to the server's tables, one applyMutation call per operation. Orders
 * take their own path, where flags in the data choose an action such as cancel or edit; other
 * types are merged over the stored row and written. A movement seen for the first time also
 * changes lots, consumptions and counts, and cancelling an order takes those changes back. Bad
 * input that the code checks for is reported by throwing std::invalid_argument. For an order edit,
 * editReplacesSale looks ahead in the batch, and its answer is what applyMutation expects as
 * replacesSale.
 */
#include "devserver/mutation_apply.h"

#include <algorithm>

#include "model/identifiers.h"

namespace dz::devserver {
namespace {

using nlohmann::json;

constexpr const char* kOrders = "commerce_orders";
constexpr const char* kItems = "commerce_order_items";
constexpr const char* kMovements = "commerce_inventory_movements";
constexpr const char* kLots = "commerce_inventory_lots";
constexpr const char* kConsumptions = "commerce_inventory_lot_consumptions";
constexpr const char* kInventory = "commerce_inventory";

// For fields an operation cannot do without: absent, null or not text all throw, whereas textOr
// turns them into an empty string.
std::string textAt(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    throw std::invalid_argument(std::string("missing text \"") + key + "\"");
  }
  return found->get<std::string>();
}

// Only a JSON true counts; 1, "true" and null all read as not set.
bool flag(const json& data, const char* key) {
  const auto found = data.find(key);
  return found != data.end() && found->is_boolean() && found->get<bool>();
}

// The table must be a known one. applyMutation checks the type first, so at() finds it.
bool hasColumn(const ServerData& data, const std::string& table, const std::string& column) {
  const auto& columns = data.tables().at(table);
  return std::find(columns.begin(), columns.end(), column) != columns.end();
}

// The stored row with `changes` written over it; a new row, with what the platform fills in
// itself, when none is stored.
json merged(ServerData& data, const std::string& table, const std::string& id,
            const json& changes, const MutationCaller& caller) {
  auto row = data.row(table, id);
  const bool created = !row;
  if (created) row = json{{"id", id}};
  // Only the keys that were sent are overwritten, so an update keeps the other stored values.
  for (const auto& [key, value] : changes.items()) (*row)[key] = value;
  if (!created) return *row;
  // Reached for new rows only, after the changes are written, so the server's time, rep and number
  // win over values the client sent for them.
  if (hasColumn(data, table, "created_at")) (*row)["created_at"] = caller.now;
  if (hasColumn(data, table, "created_by") && caller.repId) (*row)["created_by"] = *caller.repId;
  if (hasColumn(data, table, "number")) (*row)["number"] = data.nextNumber(table);
  return *row;
}

// Replaces the whole list rather than comparing it: the old items go and each one sent gets a new
// id, so item ids do not survive an edit. An empty array leaves the order without items.
void replaceItems(ServerData& data, const std::string& orderId, const json& items) {
  if (!items.is_array()) throw std::invalid_argument("\"items\" is not an array");
  for (const auto& itemId : data.idsWhere(kItems, "order_id", orderId)) {
    data.removeRow(kItems, itemId);
  }
  for (const auto& item : items) {
    data.putRow(kItems, json{{"id", model::uuidV7String()},
                             {"order_id", orderId},
                             {"product_id", textAt(item, "product_id")},
                             {"quantity", item.value("quantity", 0)},
                             {"unit_price", item.value("unit_price", 0.0)},
                             {"note", item.value("note", "")}});
  }
}

// Null and absent both read as empty, so a row with no location matches an empty location id in
// stockRows.
std::string textOr(const json& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A fraction is accepted and cut towards zero, so 2.7 reads as 2.
std::int64_t integerOr(const json& row, const char* key) {
  const auto found = row.find(key);
  return found != row.end() && found->is_number() ? found->get<std::int64_t>() : 0;
}

// The rows of `table` of the product at the location.
std::vector<json> stockRows(ServerData& data, const char* table, const std::string& productId,
                            const std::string& locationId) {
  std::vector<json> rows;
  for (const auto& id : data.idsWhere(table, "product_id", productId)) {
    auto row = data.row(table, id);
    if (row && textOr(*row, "location_id") == locationId) rows.push_back(std::move(*row));
  }
  return rows;
}

// Takes `qty` from the open lots of the product at the location, oldest first, as the app does,
// recording each slice as a consumption of the movement. Takes what there is when the lots hold
// less: the platform, not this stand-in, is where stock is refused.
void consumeLots(ServerData& data, const std::string& movementId, const std::string& productId,
                 const std::string& locationId, std::int64_t qty) {
  auto lots = stockRows(data, kLots, productId, locationId);
  std::sort(lots.begin(), lots.end(), [](const json& a, const json& b) {
    // The received_at values are compared as text, which follows time only while they share one
    // format. The id settles ties, so the same lots are consumed in the same order each time.
    return std::pair(textOr(a, "received_at"), textOr(a, "id")) <
           std::pair(textOr(b, "received_at"), textOr(b, "id"));
  });
  for (json& lot : lots) {
    if (qty <= 0) break;
    const std::int64_t remaining = integerOr(lot, "qty_remaining");
    // An empty lot is passed over, so that no consumption of zero is recorded.
    if (remaining <= 0) continue;
    // With lots of 3 and 5 and a qty of 6, the first gives 3 and is left at 0, the second gives 3
    // and is left at 2, and two consumptions are written.
    const std::int64_t taken = std::min(qty, remaining);
    lot["qty_remaining"] = remaining - taken;
    data.putRow(kLots, lot);
    data.putRow(kConsumptions, json{{"id", model::uuidV7String()},
                                    {"movement_id", movementId},
                                    {"lot_id", lot["id"]},
                                    {"qty", taken},
                                    {"unit_cost", lot.value("unit_cost", json(0.0))}});
    qty -= taken;
  }
}

// Adds `delta` to the first stock count of the product at the location, or makes one.
void adjustInventory(ServerData& data, const std::string& productId,
                     const std::string& locationId, std::int64_t delta) {
  auto counts = stockRows(data, kInventory, productId, locationId);
  // The new count starts at delta itself, so a sale of 4 with no count on record creates one of
  // -4.
  if (counts.empty()) {
    data.putRow(kInventory, json{{"id", model::uuidV7String()},
                                 {"product_id", productId},
                                 {"location_id", locationId},
                                 {"qty", delta}});
    return;
  }
  json& count = counts.front();
  count["qty"] = integerOr(count, "qty") + delta;
  data.putRow(kInventory, count);
}

// The stock rows a new movement makes, as the platform derives them: a sale consumes lots and
// lowers the count; a transfer also raises the destination's count and makes its lots (under
// the ids the app sent in "lots"); a receipt makes its lots and raises the count.
void applyStock(ServerData& data, const std::string& movementId, const json& movement,
                const json& lots, const MutationCaller& caller) {
  const std::string type = textOr(movement, "type");
  const std::string productId = textOr(movement, "product_id");
  const std::string from = textOr(movement, "from_location_id");
  const std::string to = textOr(movement, "to_location_id");
  const std::int64_t qty = integerOr(movement, "qty");
  if (type == "sale" || type == "transfer") {
    consumeLots(data, movementId, productId, from, qty);
    // The count falls by the movement's whole qty, whatever the lots could supply. reverseSales
    // adds the same qty back, so the two cancel out.
    adjustInventory(data, productId, from, -qty);
  }
  // A sale is finished here, and a type other than these three changes no stock at all.
  if (type != "transfer" && type != "receipt") return;
  const std::string receivedAt =
      movement.contains("created_at") ? textOr(movement, "created_at") : caller.now;
  // Without an array of lots the loop does nothing, and only the destination's count rises below.
  // That count follows the movement's qty, not the sum of the lots.
  for (const auto& lot : lots.is_array() ? lots : json::array()) {
    json row{{"id", textAt(lot, "id")},
             {"product_id", productId},
             {"location_id", to},
             {"unit_cost", lot.value("unit_cost", json(0.0))},
             {"qty_received", lot.value("qty", 0)},
             {"qty_remaining", lot.value("qty", 0)},
             {"received_at", receivedAt}};
    if (type == "transfer") row["source_movement_id"] = movementId;
    if (type == "receipt") row["op_id"] = movement.value("op_id", json());
    data.putRow(kLots, row);
  }
  adjustInventory(data, productId, to, qty);
}

// Undoes the order's sales, as the app does when it cancels the order: the consumed lots get
// their quantities back, the counts rise again, and the consumptions and movements go.
void reverseSales(ServerData& data, const std::string& orderId) {
  for (const auto& movementId : data.idsWhere(kMovements, "ref_id", orderId)) {
    const auto movement = data.row(kMovements, movementId);
    // The lookup goes by ref_id alone, so movements that refer to something else or are not sales
    // are left out here.
    if (!movement || textOr(*movement, "ref_type") != "order" ||
        textOr(*movement, "type") != "sale") {
      continue;
    }
    for (const auto& sliceId : data.idsWhere(kConsumptions, "movement_id", movementId)) {
      const auto slice = *data.row(kConsumptions, sliceId);
      // A lot that no longer exists is skipped, but its consumption is still removed. For a sale
      // of 6 that took 3 and 3 from two lots, each gets 3 back and the count rises by 6.
      if (auto lot = data.row(kLots, textOr(slice, "lot_id"))) {
        (*lot)["qty_remaining"] = integerOr(*lot, "qty_remaining") + integerOr(slice, "qty");
        data.putRow(kLots, *lot);
      }
      data.removeRow(kConsumptions, sliceId);
    }
    adjustInventory(data, textOr(*movement, "product_id"),
                    textOr(*movement, "from_location_id"), integerOr(*movement, "qty"));
    // With the movement gone, a second reversal finds nothing to undo. The same movement id sent
    // later would count as new and take stock again.
    data.removeRow(kMovements, movementId);
  }
}

// The stored order, for the operations that change one.
json storedOrder(ServerData& data, const std::string& id) {
  auto order = data.row(kOrders, id);
  if (!order) throw std::invalid_argument("order " + id + " not found");
  return *order;
}

void applyOrder(ServerData& data, const std::string& id, const json& changes,
                const MutationCaller& caller, bool replacesSale) {
  // The flags are tested in this order and the first one set decides: data with both cancel and
  // edit only cancels. Every flagged action needs a stored order and throws without one; only the
  // last branch can create an order.
  if (flag(changes, "cancel")) {
    auto order = storedOrder(data, id);
    // Read before the status is overwritten, so that a cancel sent twice gives the stock back
    // once.
    const bool alreadyCancelled = textOr(order, "status") == "cancelled";
    order["status"] = "cancelled";
    data.putRow(kOrders, order);
    if (!alreadyCancelled) reverseSales(data, id);
  } else if (flag(changes, "confirm")) {
    auto order = storedOrder(data, id);
    order["status"] = "confirmed";
    data.putRow(kOrders, order);
  } else if (flag(changes, "deliver")) {
    auto order = storedOrder(data, id);
    order["status"] = "delivered";
    order["loaded_location_id"] = nullptr;
    if (changes.contains("delivery_date")) order["delivery_date"] = changes["delivery_date"];
    data.putRow(kOrders, order);
  } else if (flag(changes, "load")) {
    auto order = storedOrder(data, id);
    order["loaded_location_id"] = changes.value("loaded_location_id", json());
    data.putRow(kOrders, order);
  } else if (flag(changes, "unload")) {
    auto order = storedOrder(data, id);
    order["loaded_location_id"] = nullptr;
    data.putRow(kOrders, order);
  } else if (flag(changes, "edit")) {
    auto order = storedOrder(data, id);
    // The old sale is undone now so that its stock is back in the lots when the new sale movement,
    // later in the batch, consumes them. Without a replacement sale the old one stands.
    if (replacesSale) reverseSales(data, id);
    // An edit states the full values: a discount, note or item list left out is reset to 0, empty
    // text or no items, not kept.
    order["discount"] = changes.value("discount", 0.0);
    order["note"] = changes.value("note", "");
    data.putRow(kOrders, order);
    replaceItems(data, id, changes.value("items", json::array()));
  } else {
    // Items live in a table of their own, so they are taken out before the rest is written as the
    // order row. This branch also handles an unflagged PUT of a stored order, whose items are then
    // replaced as well.
    json header = changes;
    header.erase("items");
    data.putRow(kOrders, merged(data, kOrders, id, header, caller));
    replaceItems(data, id, changes.value("items", json::array()));
  }
}

}  // namespace

// Must be asked before the batch's later movements are applied, because a movement that is already
// stored no longer counts. For a batch of an edit of order A followed by a new sale for A, index 0
// gives true; when the same batch is sent again the movement is stored and the answer is false.
bool editReplacesSale(const ServerData& data, const json& ops, std::size_t index) {
  if (!ops.is_array() || index >= ops.size()) return false;
  const json& edit = ops[index];
  const auto changes = edit.find("data");
  if (edit.value("type", "") != kOrders || changes == edit.end() || !changes->is_object() ||
      !flag(*changes, "edit")) {
    return false;
  }
  const std::string orderId = edit.value("id", "");
  // Only operations after the edit are searched, so a sale placed before it in the batch does not
  // count as its replacement.
  for (std::size_t later = index + 1; later < ops.size(); ++later) {
    const json& op = ops[later];
    const auto movement = op.find("data");
    if (op.value("type", "") != kMovements || op.value("op", "") != "PUT" ||
        movement == op.end() || !movement->is_object()) {
      continue;
    }
    // The last condition matches the rule in applyMutation that a stored movement changes no
    // stock. Reversing the sale for such a movement would return stock that nothing takes out
    // again.
    if (textOr(*movement, "type") == "sale" && textOr(*movement, "ref_type") == "order" &&
        textOr(*movement, "ref_id") == orderId && !data.row(kMovements, op.value("id", ""))) {
      return true;
    }
  }
  return false;
}

// The shape of the operation is checked before the first write. The replacesSale argument matters
// only for an order edit.
void applyMutation(ServerData& data, const json& op, const MutationCaller& caller,
                   bool replacesSale) {
  const std::string kind = textAt(op, "op");
  const std::string type = textAt(op, "type");
  const std::string id = textAt(op, "id");
  if (!data.tables().contains(type)) throw std::invalid_argument("unknown type " + type);
  if (kind == "DELETE") {
    // Deleting a row that is not there is accepted quietly, so a repeated DELETE succeeds.
    if (data.row(type, id)) data.removeRow(type, id);
    return;
  }
  if (kind != "PUT") throw std::invalid_argument("unknown op " + kind);
  const auto changes = op.find("data");
  if (changes == op.end() || !changes->is_object()) {
    throw std::invalid_argument("\"data\" is not an object");
  }
  if (type == kOrders) return applyOrder(data, id, *changes, caller, replacesSale);
  json row = *changes;
  // The lots are instructions for applyStock, not part of the row, so they are copied out and then
  // erased before the row is stored.
  const json lots = row.contains("lots") ? row["lots"] : json();
  row.erase("lots");
  // A movement sent again (same id) changes no stock a second time.
  const bool newMovement = type == kMovements && !data.row(type, id);
  const json stored = merged(data, type, id, row, caller);
  data.putRow(type, stored);
  // The stored row is passed, not the data as sent, so applyStock sees values that merged filled
  // in, such as created_at.
  if (newMovement) applyStock(data, id, stored, lots, caller);
}

}  // namespace dz::devserver
