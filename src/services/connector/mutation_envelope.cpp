#include "services/connector/mutation_envelope.h"

#include <exception>
#include <utility>

#include "engine/db/darireru_error.h"
#include "engine/db/sql_cursor.h"
#include "model/identifiers.h"
#include "services/connector/commerce_upload_error.h"
#include "store/dead_letters.h"
#include "store/store_log.h"

// GCC 12 inlines Asio's coroutine frame allocation (aligned_alloc, released with free) and then
// reports the pair as mismatched; it is not.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace dz::services::connector {

namespace {

using boost::asio::awaitable;
using nlohmann::json;

constexpr const char* kOrders = "commerce_orders";
constexpr const char* kMovements = "commerce_inventory_movements";

constexpr const char* kOrderHeaderSql =
    "SELECT customer_id, order_date, status, paid, discount, note, supersedes_order_id, "
    "fulfillment_mode, delivery_date, loaded_location_id, edited, lifecycle_op, manifest_op "
    "FROM commerce_orders WHERE id = ?";
constexpr const char* kOrderItemsSql =
    "SELECT product_id, quantity, unit_price, note FROM commerce_order_items WHERE order_id = ?";
constexpr const char* kPendingManifestSql =
    "SELECT loaded_location_id, manifest_op FROM commerce_orders WHERE id = ?";
constexpr const char* kPendingLifecycleSql =
    "SELECT lifecycle_op, delivery_date FROM commerce_orders WHERE id = ?";
constexpr const char* kTransferLotsSql =
    "SELECT id, qty_received AS qty, unit_cost\n"
    "FROM commerce_inventory_lots\n"
    "WHERE source_movement_id = ?";
constexpr const char* kReceiptLotsSql =
    "SELECT id, qty_received AS qty, unit_cost\n"
    "FROM commerce_inventory_lots\n"
    "WHERE op_id = ?";

struct OrderHeader {
  std::optional<std::string> customerId;
  std::optional<std::string> orderDate;
  std::optional<std::string> status;
  std::optional<std::int64_t> paid;
  std::optional<double> discount;
  std::optional<std::string> note;
  std::optional<std::string> supersedesOrderId;
  std::optional<std::string> fulfillmentMode;
  std::optional<std::string> deliveryDate;
  std::optional<std::string> loadedLocationId;
  bool edited = false;
  std::string lifecycleOp;
  std::string manifestOp;
};

OrderHeader readOrderHeader(const engine::SqlCursor& c) {
  OrderHeader h;
  h.customerId = c.getStringOptional("customer_id");
  h.orderDate = c.getStringOptional("order_date");
  h.status = c.getStringOptional("status");
  h.paid = c.getInt64Optional("paid");
  h.discount = c.getDoubleOptional("discount");
  h.note = c.getStringOptional("note");
  h.supersedesOrderId = c.getStringOptional("supersedes_order_id");
  h.fulfillmentMode = c.getStringOptional("fulfillment_mode");
  h.deliveryDate = c.getStringOptional("delivery_date");
  h.loadedLocationId = c.getStringOptional("loaded_location_id");
  h.edited = c.getInt64Optional("edited").value_or(0) != 0;
  h.lifecycleOp = c.getStringOptional("lifecycle_op").value_or("");
  h.manifestOp = c.getStringOptional("manifest_op").value_or("");
  return h;
}

// A NULL product id or quantity fails the read: such an order cannot be sent as it stands.
json readItemJson(const engine::SqlCursor& c) {
  return json{{"product_id", c.getString("product_id")},
              {"quantity", c.getInt64("quantity")},
              {"unit_price", c.getDoubleOptional("unit_price").value_or(0)},
              {"note", c.getStringOptional("note").value_or("")}};
}

json readLot(const engine::SqlCursor& c) {
  return json{{"id", c.getStringOptional("id").value_or("")},
              {"qty", c.getInt64Optional("qty").value_or(0)},
              {"unit_cost", c.getDoubleOptional("unit_cost").value_or(0)}};
}

bool present(const std::optional<std::string>& text) { return text && !text->empty(); }

MutationOperation orderPut(const std::string& orderId, json data) {
  return MutationOperation{newOperationId(), "PUT", kOrders, orderId, std::move(data)};
}

// The operation of a recorded lifecycle step: {"confirm": true}, or {"deliver": true} with the
// delivery date when there is one; nothing for any other text.
std::optional<MutationOperation> lifecycleOperation(const std::string& orderId,
                                                    const std::string& lifecycleOp,
                                                    const std::optional<std::string>& deliveryDate) {
  if (lifecycleOp == "confirm") return orderPut(orderId, {{"confirm", true}});
  if (lifecycleOp != "deliver") return std::nullopt;
  json data{{"deliver", true}};
  if (present(deliveryDate)) data["delivery_date"] = *deliveryDate;
  return orderPut(orderId, std::move(data));
}

std::string selectAllowListed(const std::string& table, const std::vector<SyncedCol>& columns) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) sql += ", ";
    sql += columns[i].name;
  }
  return sql + " FROM " + table + " WHERE id = ?";
}

// The listed columns with their current values in their declared types; NULLs left out.
json typedRow(const engine::SqlCursor& c, const std::vector<SyncedCol>& columns) {
  json row = json::object();
  for (const auto& column : columns) {
    switch (column.type) {
      case SyncedCol::Type::text:
        if (auto value = c.getStringOptional(column.name)) row[column.name] = *value;
        break;
      case SyncedCol::Type::real:
        if (auto value = c.getDoubleOptional(column.name)) row[column.name] = *value;
        break;
      case SyncedCol::Type::integer:
        if (auto value = c.getInt64Optional(column.name)) row[column.name] = *value;
        break;
    }
  }
  return row;
}

awaitable<std::optional<json>> readTypedRow(const std::string& table, const std::string& id,
                                            engine::DarireruDatabaseProtocol& database) {
  const auto& columns = uploadWhitelists().at(table);
  engine::SqlParameters parameters{id};
  co_return co_await database.getOptional(
      selectAllowListed(table, columns), std::move(parameters),
      [&columns](const engine::SqlCursor& c) { return typedRow(c, columns); });
}

bool flagSet(const json& data, const char* key) {
  const auto found = data.find(key);
  return found != data.end() && found->is_boolean() && found->get<bool>();
}

// Records an entry that could not be built, once per entry id.
awaitable<void> deadLetterEntry(const engine::CrudEntry& entry, const std::exception_ptr& error,
                                engine::DarireruDatabaseProtocol& database) {
  const std::string description = engine::errorDescription(error);
  store::storeLog().error("envelope build failed for " + entry.table + ": " + description);
  std::string entityId = entry.id;
  std::string reason = "envelope build failed: " + description;
  try {
    std::rethrow_exception(error);
  } catch (const CommerceUploadError& missing) {
    entityId = missing.orderId();
    reason = "order " + missing.orderId() + ": missing items";
  } catch (...) {
  }
  std::string payload;
  try {
    payload = json{{"table", entry.table}, {"id", entityId}}.dump();
  } catch (const json::exception&) {
    payload.clear();
  }
  co_await database.writeTransaction([&](engine::Transaction& transaction) {
    store::insertDeadLetter(transaction, entry.id, entry.table, entityId, reason, std::nullopt,
                            payload);
  });
}

}  // namespace

json MutationOperation::toJson() const {
  return json{{"op_id", opId}, {"op", op}, {"type", type}, {"id", id}, {"data", data}};
}

const std::map<std::string, std::vector<SyncedCol>>& uploadWhitelists() {
  using T = SyncedCol::Type;
  static const std::map<std::string, std::vector<SyncedCol>> lists = {
      {"commerce_products",
       {{T::text, "name"}, {T::text, "brand"}, {T::text, "category_key"}, {T::text, "packaging"},
        {T::text, "unit"}, {T::text, "abbr"}, {T::text, "barcode"}}},
      {"commerce_categories",
       {{T::text, "key"}, {T::text, "name"}, {T::text, "parent_key"}, {T::real, "color_l"},
        {T::real, "color_c"}, {T::real, "color_h"}}},
      {"commerce_product_prices", {{T::text, "product_id"}, {T::real, "price"}}},
      {kMovements,
       {{T::text, "type"}, {T::text, "product_id"}, {T::text, "from_location_id"},
        {T::text, "to_location_id"}, {T::integer, "qty"}, {T::text, "ref_type"},
        {T::text, "ref_id"}, {T::text, "op_id"}}},
      {"commerce_customers",
       {{T::text, "name"}, {T::text, "area"}, {T::text, "address"}, {T::text, "phone"},
        {T::text, "contact"}, {T::text, "pricing_tier_key"}, {T::text, "since"},
        {T::text, "route_id"}, {T::text, "assigned_agent_id"}, {T::real, "color_l"},
        {T::real, "color_c"}, {T::real, "color_h"}}},
      {"commerce_payments",
       {{T::text, "customer_id"}, {T::text, "payment_date"}, {T::real, "amount"},
        {T::text, "method"}, {T::text, "note"}, {T::text, "order_id"}}},
  };
  return lists;
}

std::string newOperationId() { return model::uuidV7String(); }

awaitable<std::optional<MutationOperation>> buildOperation(
    const engine::CrudEntry& entry, engine::DarireruDatabaseProtocol& database) {
  const bool isDelete = entry.op == engine::UpdateType::delete_;
  if (entry.table == kOrders) co_return co_await orderOperation(entry.id, isDelete, database);
  if (entry.table == kMovements) {
    if (isDelete) co_return std::nullopt;
    co_return co_await movementOperation(entry.id, database);
  }
  // Stock counts and lot consumptions follow from the movements on the platform.
  const auto& lists = uploadWhitelists();
  if (!lists.contains(entry.table)) co_return std::nullopt;
  if (isDelete) co_return MutationOperation{newOperationId(), "DELETE", entry.table, entry.id};
  auto row = co_await readTypedRow(entry.table, entry.id, database);
  if (!row) co_return std::nullopt;
  co_return MutationOperation{newOperationId(), "PUT", entry.table, entry.id, std::move(*row)};
}

awaitable<std::optional<MutationOperation>> orderOperation(
    const std::string& orderId, bool isDelete, engine::DarireruDatabaseProtocol& database) {
  if (isDelete) co_return std::nullopt;
  engine::SqlParameters byId{orderId};
  auto header = co_await database.getOptional(kOrderHeaderSql, std::move(byId), &readOrderHeader);
  if (!header) co_return std::nullopt;

  if (header->status == "cancelled") co_return orderPut(orderId, {{"cancel", true}});
  if (!header->edited) {
    if (auto lifecycle = lifecycleOperation(orderId, header->lifecycleOp, header->deliveryDate)) {
      co_return lifecycle;
    }
    if (auto manifest =
            manifestOperation(orderId, header->manifestOp, header->loadedLocationId)) {
      co_return manifest;
    }
  }

  engine::SqlParameters ofOrder{orderId};
  auto items = co_await database.getAll(kOrderItemsSql, std::move(ofOrder), &readItemJson);
  if (items.empty()) throw CommerceUploadError::orderMissingItems(orderId);

  if (header->edited) {
    co_return orderPut(orderId, {{"edit", true},
                                 {"discount", header->discount.value_or(0)},
                                 {"note", header->note.value_or("")},
                                 {"items", std::move(items)}});
  }
  json data = json::object();
  if (header->customerId) data["customer_id"] = *header->customerId;
  if (header->orderDate) data["order_date"] = *header->orderDate;
  if (header->status) data["status"] = *header->status;
  if (header->paid) data["paid"] = *header->paid != 0;
  if (header->discount) data["discount"] = *header->discount;
  data["note"] = header->note.value_or("");
  if (present(header->supersedesOrderId)) data["supersedes_order_id"] = *header->supersedesOrderId;
  data["fulfillment_mode"] =
      present(header->fulfillmentMode) ? *header->fulfillmentMode : std::string("van");
  if (present(header->deliveryDate)) data["delivery_date"] = *header->deliveryDate;
  if (present(header->loadedLocationId)) data["loaded_location_id"] = *header->loadedLocationId;
  data["items"] = std::move(items);
  co_return orderPut(orderId, std::move(data));
}

awaitable<std::optional<MutationOperation>> movementOperation(
    const std::string& movementId, engine::DarireruDatabaseProtocol& database) {
  auto row = co_await readTypedRow(kMovements, movementId, database);
  if (!row) co_return std::nullopt;
  const auto ownOpId = row->find("op_id");
  // A movement sent twice carries the same operation id, so the platform applies it once.
  std::string opId = ownOpId != row->end() && !ownOpId->get<std::string>().empty()
                         ? ownOpId->get<std::string>()
                         : newOperationId();
  const auto refType = row->find("ref_type");
  if (refType != row->end() && *refType == "load") {
    const auto type = row->find("type");
    const bool transfer = type != row->end() && *type == "transfer";
    // A transfer's lots name it as their source; a receipt's lots carry its operation id.
    engine::SqlParameters key{transfer ? movementId : opId};
    auto lots = co_await database.getAll(transfer ? kTransferLotsSql : kReceiptLotsSql,
                                         std::move(key), &readLot);
    if (!lots.empty()) (*row)["lots"] = std::move(lots);
  }
  co_return MutationOperation{std::move(opId), "PUT", kMovements, movementId, std::move(*row)};
}

std::optional<MutationOperation> manifestOperation(
    const std::string& orderId, const std::string& manifestOp,
    const std::optional<std::string>& loadedLocationId) {
  if (manifestOp == "load") {
    json data{{"load", true}};
    if (present(loadedLocationId)) data["loaded_location_id"] = *loadedLocationId;
    return orderPut(orderId, std::move(data));
  }
  if (manifestOp == "unload") return orderPut(orderId, {{"unload", true}});
  return std::nullopt;
}

awaitable<std::optional<MutationOperation>> pendingManifestOperation(
    const std::string& orderId, engine::DarireruDatabaseProtocol& database) {
  struct Manifest {
    std::optional<std::string> loadedLocationId;
    std::string manifestOp;
  };
  engine::SqlParameters byId{orderId};
  auto row = co_await database.getOptional(
      kPendingManifestSql, std::move(byId), [](const engine::SqlCursor& c) {
        return Manifest{c.getStringOptional("loaded_location_id"),
                        c.getStringOptional("manifest_op").value_or("")};
      });
  if (!row) co_return std::nullopt;
  co_return manifestOperation(orderId, row->manifestOp, row->loadedLocationId);
}

awaitable<std::optional<MutationOperation>> pendingLifecycleOperation(
    const std::string& orderId, engine::DarireruDatabaseProtocol& database) {
  struct Lifecycle {
    std::string lifecycleOp;
    std::optional<std::string> deliveryDate;
  };
  engine::SqlParameters byId{orderId};
  auto row = co_await database.getOptional(
      kPendingLifecycleSql, std::move(byId), [](const engine::SqlCursor& c) {
        return Lifecycle{c.getStringOptional("lifecycle_op").value_or(""),
                         c.getStringOptional("delivery_date")};
      });
  if (!row) co_return std::nullopt;
  co_return lifecycleOperation(orderId, row->lifecycleOp, row->deliveryDate);
}

awaitable<MutationEnvelope> buildEnvelope(const engine::CrudTransaction& transaction,
                                          engine::DarireruDatabaseProtocol& database) {
  MutationEnvelope envelope;
  for (const auto& entry : transaction.crud) {
    std::optional<MutationOperation> operation;
    std::exception_ptr failure;
    try {
      operation = co_await buildOperation(entry, database);
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) {
      co_await deadLetterEntry(entry, failure, database);
      continue;
    }
    if (!operation) continue;

    const bool isOrder = entry.table == kOrders;
    const bool isEdit = isOrder && flagSet(operation->data, "edit");
    const bool followedByManifest = isOrder && (isEdit || flagSet(operation->data, "confirm") ||
                                                flagSet(operation->data, "deliver"));
    const std::string orderId = operation->id;
    if (isEdit) envelope.editOps[operation->opId] = orderId;
    envelope.operations.push_back(std::move(*operation));
    if (isEdit) {
      if (auto lifecycle = co_await pendingLifecycleOperation(orderId, database)) {
        envelope.operations.push_back(std::move(*lifecycle));
      }
    }
    if (followedByManifest) {
      if (auto manifest = co_await pendingManifestOperation(orderId, database)) {
        envelope.operations.push_back(std::move(*manifest));
      }
    }
  }
  co_return envelope;
}

// The JSON text kept for an envelope: its operations and its edit operations.
std::string envelopeText(const MutationEnvelope& envelope) {
  nlohmann::json editOps = nlohmann::json::object();
  for (const auto& [opId, orderId] : envelope.editOps) editOps[opId] = orderId;
  return nlohmann::json{{"ops", mutationsBody(envelope.operations)["ops"]},
                        {"edit_ops", std::move(editOps)}}
      .dump();
}

// The envelope of a kept text; nullopt when the text is not one envelopeText wrote.
std::optional<MutationEnvelope> envelopeOfText(const std::string& text) {
  const auto kept = nlohmann::json::parse(text, nullptr, false);
  if (!kept.is_object() || !kept.contains("ops") || !kept["ops"].is_array() ||
      !kept.contains("edit_ops") || !kept["edit_ops"].is_object()) {
    return std::nullopt;
  }
  MutationEnvelope envelope;
  for (const auto& op : kept["ops"]) {
    if (!op.is_object() || !op.contains("op_id") || !op["op_id"].is_string() ||
        !op.contains("op") || !op["op"].is_string() || !op.contains("type") ||
        !op["type"].is_string() || !op.contains("id") || !op["id"].is_string() ||
        !op.contains("data")) {
      return std::nullopt;
    }
    envelope.operations.push_back(MutationOperation{op["op_id"], op["op"], op["type"], op["id"],
                                                    op["data"]});
  }
  for (const auto& [opId, orderId] : kept["edit_ops"].items()) {
    if (!orderId.is_string()) return std::nullopt;
    envelope.editOps[opId] = orderId.get<std::string>();
  }
  return envelope;
}

nlohmann::json mutationsBody(const std::vector<MutationOperation>& operations) {
  json ops = json::array();
  for (const auto& operation : operations) ops.push_back(operation.toJson());
  return json{{"ops", std::move(ops)}};
}

std::string operationPayload(const MutationOperation& operation) {
  try {
    return operation.toJson().dump();
  } catch (const json::exception&) {
    return {};
  }
}

}  // namespace dz::services::connector
