#include "devserver/mutation_apply.h"

#include <algorithm>

#include "model/identifiers.h"

namespace dz::devserver {
namespace {

using nlohmann::json;

constexpr const char* kOrders = "commerce_orders";
constexpr const char* kItems = "commerce_order_items";

std::string textAt(const json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) {
    throw std::invalid_argument(std::string("missing text \"") + key + "\"");
  }
  return found->get<std::string>();
}

bool flag(const json& data, const char* key) {
  const auto found = data.find(key);
  return found != data.end() && found->is_boolean() && found->get<bool>();
}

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
  for (const auto& [key, value] : changes.items()) (*row)[key] = value;
  if (!created) return *row;
  if (hasColumn(data, table, "created_at")) (*row)["created_at"] = caller.now;
  if (hasColumn(data, table, "created_by") && caller.repId) (*row)["created_by"] = *caller.repId;
  if (hasColumn(data, table, "number")) (*row)["number"] = data.nextNumber(table);
  return *row;
}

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

// The stored order, for the operations that change one.
json storedOrder(ServerData& data, const std::string& id) {
  auto order = data.row(kOrders, id);
  if (!order) throw std::invalid_argument("order " + id + " not found");
  return *order;
}

void applyOrder(ServerData& data, const std::string& id, const json& changes,
                const MutationCaller& caller) {
  if (flag(changes, "cancel")) {
    auto order = storedOrder(data, id);
    order["status"] = "cancelled";
    data.putRow(kOrders, order);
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
    order["discount"] = changes.value("discount", 0.0);
    order["note"] = changes.value("note", "");
    data.putRow(kOrders, order);
    replaceItems(data, id, changes.value("items", json::array()));
  } else {
    json header = changes;
    header.erase("items");
    data.putRow(kOrders, merged(data, kOrders, id, header, caller));
    replaceItems(data, id, changes.value("items", json::array()));
  }
}

}  // namespace

void applyMutation(ServerData& data, const json& op, const MutationCaller& caller) {
  const std::string kind = textAt(op, "op");
  const std::string type = textAt(op, "type");
  const std::string id = textAt(op, "id");
  if (!data.tables().contains(type)) throw std::invalid_argument("unknown type " + type);
  if (kind == "DELETE") {
    if (data.row(type, id)) data.removeRow(type, id);
    return;
  }
  if (kind != "PUT") throw std::invalid_argument("unknown op " + kind);
  const auto changes = op.find("data");
  if (changes == op.end() || !changes->is_object()) {
    throw std::invalid_argument("\"data\" is not an object");
  }
  if (type == kOrders) return applyOrder(data, id, *changes, caller);
  json row = *changes;
  row.erase("lots");
  data.putRow(type, merged(data, type, id, row, caller));
}

}  // namespace dz::devserver
