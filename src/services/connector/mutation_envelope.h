#pragma once
// The mutations body of one queued local transaction: each queued change becomes one operation
// {"op_id", "op", "type", "id", "data"} built from the changed row as it is NOW in the local
// database, never from the values recorded in the queue. Allow-listed tables send a typed
// projection of the row; orders and stock movements send operations of their own shape; every
// other table sends nothing. A change that cannot be built is set aside as a dead letter and
// skipped, so one bad row never blocks the queue.
//
// The order operation's kind, first match wins:
//   cancel  status "cancelled"                    {"cancel": true}
//   confirm not edited, lifecycle_op "confirm"    {"confirm": true}
//   deliver not edited, lifecycle_op "deliver"    {"deliver": true, "delivery_date"?}
//   load    not edited, manifest_op "load"        {"load": true, "loaded_location_id"?}
//   unload  not edited, manifest_op "unload"      {"unload": true}
//   edit    edited                                {"edit": true, "discount", "note", "items"}
//   create  otherwise                             the header with its items
// Behind a confirm, deliver or edit operation the order's pending van load or unload follows in
// the same body; behind an edit, so does a confirm or delivery recorded after the edit (the
// edit wins the table above, and the lifecycle step would otherwise never reach the platform).
//
// Reads go through the database's read connections; dead letters are written in write
// transactions of their own. Sequential: one entry at a time, in queue order.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "engine/db/crud_entry.h"
#include "engine/db/crud_transaction.h"
#include "engine/db/darireru_database.h"

namespace dz::services::connector {

// One operation of the mutations body.
struct MutationOperation {
  std::string opId;  // a new UUIDv7, or the movement's own op_id
  std::string op;    // "PUT" or "DELETE"
  std::string type;  // the table name
  std::string id;    // the row id
  nlohmann::json data = nlohmann::json::object();

  nlohmann::json toJson() const;
};

// The declared type of an allow-listed column, with the column's name.
struct SyncedCol {
  enum class Type { text, real, integer };
  Type type;
  std::string name;
};

// The columns each allow-listed table sends, in order. Built once; never changes.
const std::map<std::string, std::vector<SyncedCol>>& uploadWhitelists();

// A new operation id: a UUIDv7 of the current time.
std::string newOperationId();

// The operation of one queued change, or nullopt for a change that is not sent (a table the
// platform does not take, a deletion of an order or movement, a row gone since). Throws
// CommerceUploadError::orderMissingItems and the database's and cursors' errors.
boost::asio::awaitable<std::optional<MutationOperation>> buildOperation(
    const engine::CrudEntry& entry, engine::DarireruDatabaseProtocol& database);

// The order's operation by the table above; nothing for a deletion (nothing is read then) or
// when the order is gone.
boost::asio::awaitable<std::optional<MutationOperation>> orderOperation(
    const std::string& orderId, bool isDelete, engine::DarireruDatabaseProtocol& database);

// The movement's typed row; a van load ("ref_type" "load") also carries its lots under "lots".
boost::asio::awaitable<std::optional<MutationOperation>> movementOperation(
    const std::string& movementId, engine::DarireruDatabaseProtocol& database);

// {"load": true, "loaded_location_id"?} for "load", {"unload": true} for "unload", nothing for
// any other text; a new op id each time.
std::optional<MutationOperation> manifestOperation(
    const std::string& orderId, const std::string& manifestOp,
    const std::optional<std::string>& loadedLocationId);

// The van load or unload still recorded on the order, or nothing (also when it is gone).
boost::asio::awaitable<std::optional<MutationOperation>> pendingManifestOperation(
    const std::string& orderId, engine::DarireruDatabaseProtocol& database);

// The confirm or delivery recorded on the order besides an edit, or nothing.
boost::asio::awaitable<std::optional<MutationOperation>> pendingLifecycleOperation(
    const std::string& orderId, engine::DarireruDatabaseProtocol& database);

struct MutationEnvelope {
  std::vector<MutationOperation> operations;      // in body order
  std::map<std::string, std::string> editOps;     // op_id of each order edit → order id
};

// The operations of `transaction`'s entries in queue order. An entry whose operation cannot be
// built is logged ("envelope build failed for <table>: <error>") and dead-lettered once (op_id =
// the entry's id) and skipped. Throws only when such a dead letter cannot be written, or when
// reading what follows an order operation fails.
boost::asio::awaitable<MutationEnvelope> buildEnvelope(const engine::CrudTransaction& transaction,
                                                       engine::DarireruDatabaseProtocol& database);

// The envelope as JSON text, its operations and edit operations, to be read back whole by
// envelopeOfText (an upload's body kept between its retries).
std::string envelopeText(const MutationEnvelope& envelope);
// The envelope of a text envelopeText wrote; nullopt for any other text.
std::optional<MutationEnvelope> envelopeOfText(const std::string& text);

// {"ops": [operation, ...]}.
nlohmann::json mutationsBody(const std::vector<MutationOperation>& operations);

// The operation's JSON text; the empty text when it cannot be written.
std::string operationPayload(const MutationOperation& operation);

}  // namespace dz::services::connector
