#pragma once
// The mutations body of one queued local transaction: each queued change becomes one operation
// {"op_id", "op", "type", "id", "data"}. Allow-listed tables send a typed projection of the
// changed row; orders and stock movements send operations of their own shape; every other table
// sends nothing. A change that cannot be built is set aside, together with the attempt whose
// build found it, so one bad row never blocks the queue.
//
// An order's change goes up as the write it records: the kind of its operation comes from the
// values the write set, which travel in the queued entry (a control column it cleared, as null),
// never from the order row as it stands when the body is built, since a later write may have
// changed the row by then. A queued change of an order, first match wins:
//   DELETE                                        nothing
//   PUT (the order written)                       create: the header with its items
//   status set to "cancelled"                     {"cancel": true}
//   lifecycle_op set to "confirm"                 {"confirm": true}
//   lifecycle_op set to "deliver"                 {"deliver": true, "delivery_date"?}
//   manifest_op set to "load", or a van set       {"load": true, "loaded_location_id"?}
//   manifest_op set to "unload"                   {"unload": true}
//   edited set to 1, or lifecycle_op cleared      {"edit": true, "discount", "note", "items"}
//   none of these, on an order edited before      edit (an edit that changed no control value)
//   none of these                                 nothing: the change was made while the
//                                                 order's create still waited, and the create,
//                                                 built after it from the row, carries it
// What is read from the row: the create's header and items, an edit's discount, note and items
// (neither travels in the order's entry; a later edit only replaces them again), a delivery's
// date or a load's van when the write left it unchanged, and whether the order was ever edited
// (an edited order stays edited).
//
// The whole body is read from one snapshot of the database, on a read connection. Building
// writes nothing.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <nlohmann/json.hpp>

#include "engine/db/crud_entry.h"
#include "engine/db/connection_context.h"
#include "engine/db/crud_transaction.h"
#include "engine/db/darireru_database.h"
#include "store/upload_head.h"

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
// platform does not take, a deletion of an order or movement, a row gone since, an order change
// its create carries). Reads through `context`. Throws CommerceUploadError::orderMissingItems
// and the database's and cursors' errors.
std::optional<MutationOperation> buildOperation(const engine::CrudEntry& entry,
                                                engine::ConnectionContext& context);

// The operation of a queued change of an order, by the table above.
std::optional<MutationOperation> orderOperation(const engine::CrudEntry& entry,
                                                engine::ConnectionContext& context);

// The movement's typed row; a van load ("ref_type" "load") also carries its lots under "lots".
std::optional<MutationOperation> movementOperation(const std::string& movementId,
                                                   engine::ConnectionContext& context);
boost::asio::awaitable<std::optional<MutationOperation>> movementOperation(
    const std::string& movementId, engine::DarireruDatabaseProtocol& database);

// {"load": true, "loaded_location_id"?} for "load", {"unload": true} for "unload", nothing for
// any other text; a new op id each time.
std::optional<MutationOperation> manifestOperation(
    const std::string& orderId, const std::string& manifestOp,
    const std::optional<std::string>& loadedLocationId);

// A queued change no operation could be built from, with what its dead letter records (op_id =
// the entry's id, no HTTP status). Written only together with the attempt whose build found it.
struct UnbuiltEntry {
  std::string entryId;
  std::string table;
  std::string entityId;
  std::string reason;
  std::string payload;  // {"table", "id"}
};

struct MutationEnvelope {
  std::vector<MutationOperation> operations;      // in body order
  std::map<std::string, std::string> editOps;     // op_id of each order edit → order id
  std::vector<UnbuiltEntry> unbuilt;              // entries skipped, to be set aside
  store::UploadQueueMark queueMark;               // the upload queue as the build read it
};

// The operations of `transaction`'s entries in queue order, all read from one snapshot, in which
// the upload queue is read too (queueMark). An entry whose operation cannot be built is logged
// ("envelope build failed for <table>: <error>"), listed under `unbuilt` and skipped; nothing is
// written. Throws the database's errors of the snapshot itself.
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
