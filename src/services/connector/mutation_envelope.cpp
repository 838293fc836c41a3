#include "services/connector/mutation_envelope.h"

#include <exception>
#include <functional>
#include <utility>
#include <variant>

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
    "fulfillment_mode, delivery_date, loaded_location_id, edited "
    "FROM commerce_orders WHERE id = ?";
constexpr const char* kOrderItemsSql =
    "SELECT product_id, quantity, unit_price, note FROM commerce_order_items WHERE order_id = ?";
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

std::optional<json> readTypedRow(const std::string& table, const std::string& id,
                                 engine::ConnectionContext& context) {
  const auto& columns = uploadWhitelists().at(table);
  return context.getOptional(selectAllowListed(table, columns), {id},
                             [&columns](const engine::SqlCursor& c) { return typedRow(c, columns); });
}

bool flagSet(const json& data, const char* key) {
  const auto found = data.find(key);
  return found != data.end() && found->is_boolean() && found->get<bool>();
}

// What the dead letter of an entry that could not be built records.
UnbuiltEntry unbuiltEntry(const engine::CrudEntry& entry, const std::exception_ptr& error) {
  const std::string description = engine::errorDescription(error);
  store::storeLog().error("envelope build failed for " + entry.table + ": " + description);
  UnbuiltEntry unbuilt{entry.id, entry.table, entry.id,
                       "envelope build failed: " + description, ""};
  try {
    std::rethrow_exception(error);
  } catch (const CommerceUploadError& missing) {
    unbuilt.entityId = missing.orderId();
    unbuilt.reason = "order " + missing.orderId() + ": missing items";
  } catch (...) {
  }
  try {
    unbuilt.payload = json{{"table", entry.table}, {"id", unbuilt.entityId}}.dump();
  } catch (const json::exception&) {
    unbuilt.payload.clear();
  }
  return unbuilt;
}

// A value the queued write recorded for `column`: absent when the write left the column as it
// was; a JSON null when it cleared it.
const engine::JsonValue* recorded(const engine::CrudEntry& entry, const char* column) {
  if (!entry.opDataTyped) return nullptr;
  const auto found = entry.opDataTyped->find(column);
  return found == entry.opDataTyped->end() ? nullptr : &found->second;
}

std::optional<std::string> recordedText(const engine::CrudEntry& entry, const char* column) {
  const auto* value = recorded(entry, column);
  if (!value) return std::nullopt;
  if (const auto* text = std::get_if<std::string>(&value->value())) return *text;
  return std::nullopt;
}

bool recordedNull(const engine::CrudEntry& entry, const char* column) {
  const auto* value = recorded(entry, column);
  return value && value->isNull();
}

// Whether the write set `column` to a number other than 0 (the core records integers as such;
// a text or a double is taken by its value all the same).
bool recordedNonZero(const engine::CrudEntry& entry, const char* column) {
  const auto* value = recorded(entry, column);
  if (!value) return false;
  if (const auto* number = std::get_if<std::int64_t>(&value->value())) return *number != 0;
  if (const auto* number = std::get_if<double>(&value->value())) return *number != 0;
  if (const auto* text = std::get_if<std::string>(&value->value())) {
    return !text->empty() && *text != "0";
  }
  return false;
}

enum class OrderKind { nothing, create, cancel, confirm, deliver, load, unload, edit };

// The kind of operation a queued change of an order records (the table in the header). Only a
// change that records no control value asks the row: whether the order was ever edited.
OrderKind recordedOrderKind(const engine::CrudEntry& entry,
                            const std::function<bool()>& editedBefore) {
  if (entry.op == engine::UpdateType::delete_) return OrderKind::nothing;
  if (entry.op == engine::UpdateType::put) return OrderKind::create;
  if (recordedText(entry, "status") == "cancelled") return OrderKind::cancel;
  const auto lifecycle = recordedText(entry, "lifecycle_op");
  if (lifecycle == "confirm") return OrderKind::confirm;
  if (lifecycle == "deliver") return OrderKind::deliver;
  const auto manifest = recordedText(entry, "manifest_op");
  if (manifest == "load") return OrderKind::load;
  if (manifest == "unload") return OrderKind::unload;
  // A van load onto a van while the order still counted as loaded keeps manifest_op as it was.
  if (present(recordedText(entry, "loaded_location_id"))) return OrderKind::load;
  // An edit sets edited to 1 and clears any lifecycle step; no other write clears the step
  // without recording a status of its own.
  if (recordedNonZero(entry, "edited") || recordedNull(entry, "lifecycle_op")) {
    return OrderKind::edit;
  }
  // A change of an order made while its create still waited (edited set to 0 included) records
  // no control value, and neither does an edit of an order already edited: only the second
  // sends anything, and nothing makes an edited order unedited again.
  return editedBefore() ? OrderKind::edit : OrderKind::nothing;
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

std::optional<MutationOperation> buildOperation(const engine::CrudEntry& entry,
                                                engine::ConnectionContext& context) {
  const bool isDelete = entry.op == engine::UpdateType::delete_;
  if (entry.table == kOrders) return orderOperation(entry, context);
  if (entry.table == kMovements) {
    if (isDelete) return std::nullopt;
    return movementOperation(entry.id, context);
  }
  // Stock counts and lot consumptions follow from the movements on the platform.
  const auto& lists = uploadWhitelists();
  if (!lists.contains(entry.table)) return std::nullopt;
  if (isDelete) return MutationOperation{newOperationId(), "DELETE", entry.table, entry.id};
  auto row = readTypedRow(entry.table, entry.id, context);
  if (!row) return std::nullopt;
  return MutationOperation{newOperationId(), "PUT", entry.table, entry.id, std::move(*row)};
}

std::optional<MutationOperation> orderOperation(const engine::CrudEntry& entry,
                                                engine::ConnectionContext& context) {
  const std::string& orderId = entry.id;
  std::optional<OrderHeader> header;
  const auto readHeader = [&]() -> const std::optional<OrderHeader>& {
    if (!header) header = context.getOptional(kOrderHeaderSql, {orderId}, &readOrderHeader);
    return header;
  };
  const OrderKind kind =
      recordedOrderKind(entry, [&] { return readHeader() && readHeader()->edited; });
  switch (kind) {
    case OrderKind::nothing:
      return std::nullopt;
    case OrderKind::cancel:
      return orderPut(orderId, {{"cancel", true}});
    case OrderKind::confirm:
      return orderPut(orderId, {{"confirm", true}});
    case OrderKind::unload:
      return orderPut(orderId, {{"unload", true}});
    case OrderKind::deliver: {
      json data{{"deliver", true}};
      auto date = recordedText(entry, "delivery_date");
      if (!recorded(entry, "delivery_date") && readHeader()) date = readHeader()->deliveryDate;
      if (present(date)) data["delivery_date"] = *date;
      return orderPut(orderId, std::move(data));
    }
    case OrderKind::load: {
      auto van = recordedText(entry, "loaded_location_id");
      if (!recorded(entry, "loaded_location_id") && readHeader()) {
        van = readHeader()->loadedLocationId;
      }
      return manifestOperation(orderId, "load", van);
    }
    case OrderKind::create:
    case OrderKind::edit:
      break;
  }

  // The create and the edit send the order's lines, which its entry does not carry.
  if (!readHeader()) return std::nullopt;
  auto items = context.getAll(kOrderItemsSql, {orderId}, &readItemJson);
  if (items.empty()) throw CommerceUploadError::orderMissingItems(orderId);

  if (kind == OrderKind::edit) {
    return orderPut(orderId, {{"edit", true},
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
  return orderPut(orderId, std::move(data));
}

std::optional<MutationOperation> movementOperation(const std::string& movementId,
                                                   engine::ConnectionContext& context) {
  auto row = readTypedRow(kMovements, movementId, context);
  if (!row) return std::nullopt;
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
    auto lots = context.getAll(transfer ? kTransferLotsSql : kReceiptLotsSql,
                               {transfer ? movementId : opId}, &readLot);
    if (!lots.empty()) (*row)["lots"] = std::move(lots);
  }
  return MutationOperation{std::move(opId), "PUT", kMovements, movementId, std::move(*row)};
}

awaitable<std::optional<MutationOperation>> movementOperation(
    const std::string& movementId, engine::DarireruDatabaseProtocol& database) {
  co_return co_await database.readLock(
      [&movementId](engine::ConnectionContext& context) {
        return movementOperation(movementId, context);
      });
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

namespace {

// Runs `read` inside one read transaction on `context`, so that every statement sees the same
// committed state; the transaction is ended on every path.
template <typename Read>
auto inOneSnapshot(engine::ConnectionContext& context, Read&& read) {
  context.execute("BEGIN");
  struct End {
    engine::ConnectionContext& context;
    ~End() {
      // A read transaction has nothing to keep: when its end fails, it is rolled back, so the
      // pooled connection never stays on an old snapshot.
      try {
        context.execute("COMMIT");
      } catch (...) {
        try {
          context.execute("ROLLBACK");
        } catch (...) {
        }
      }
    }
  } end{context};
  return read();
}

MutationEnvelope buildEnvelopeIn(const engine::CrudTransaction& transaction,
                                 engine::ConnectionContext& context) {
  MutationEnvelope envelope;
  envelope.queueMark = store::uploadQueueMark(context);
  for (const auto& entry : transaction.crud) {
    std::optional<MutationOperation> operation;
    try {
      operation = buildOperation(entry, context);
    } catch (...) {
      envelope.unbuilt.push_back(unbuiltEntry(entry, std::current_exception()));
      continue;
    }
    if (!operation) continue;
    if (entry.table == kOrders && flagSet(operation->data, "edit")) {
      envelope.editOps[operation->opId] = operation->id;
    }
    envelope.operations.push_back(std::move(*operation));
  }
  return envelope;
}

}  // namespace

awaitable<MutationEnvelope> buildEnvelope(const engine::CrudTransaction& transaction,
                                          engine::DarireruDatabaseProtocol& database) {
  co_return co_await database.readLock([&transaction](engine::ConnectionContext& context) {
    return inOneSnapshot(context, [&] { return buildEnvelopeIn(transaction, context); });
  });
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
