#pragma once
// ConnectionState: what the core keeps for one SQLite connection, from the moment the extension
// is loaded on it until the connection is closed:
//  - the names of the tables changed since the last report (recorded once the update hooks are
//    installed);
//  - the queue id of the current write transaction (`tx_id` of its `ks_crud` rows), handed out on
//    the transaction's first queued change and forgotten when the transaction commits or rolls
//    back;
//  - whether local writes are queued (they are, unless the current write transaction turned
//    queueing off; the switch ends with the transaction).
//  - the installed schema as last parsed, so that each checkpoint applied does not parse the
//    same JSON again.
//
// The core owns the connection's commit, rollback and update hooks and its authorizer; code that
// replaces them breaks transaction ids and change reports.
//
// Thread-safety: touched only from SQLite callbacks of its own connection, which SQLite runs one
// at a time for a connection.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sqlite3.h>

#include "sqlite_core/schema_definition.h"

namespace dz::core {

class ConnectionState {
 public:
  explicit ConnectionState(sqlite3* db) : db_(db) {}
  ConnectionState(const ConnectionState&) = delete;
  ConnectionState& operator=(const ConnectionState&) = delete;

  sqlite3* db() const { return db_; }

  // Sets the commit and rollback hooks of the connection, which end the transaction's id and
  // queueing switch. The state must then stay alive as long as the connection is open: the
  // extension keeps it alive through its function registrations, which SQLite releases only when
  // it frees the connection.
  void attachTransactionHooks();

  // Starts recording changed tables: sets the update hook, and an authorizer that makes SQLite
  // delete rows one at a time even for a DELETE without WHERE, so that the hook sees them too.
  // Calling it again does nothing.
  void installUpdateHooks();

  // The names of the tables changed since the previous call, sorted, and forgets them: every
  // rowid table the connection inserted into, updated or deleted from, `ks_crud` included (SQLite
  // never reports its own sqlite_sequence, nor WITHOUT ROWID tables). A change that was later
  // rolled back is still reported. Throws CoreError (and forgets the record) when a change could
  // not be recorded for want of memory, so the caller knows the report is incomplete.
  std::vector<std::string> takeChangedTables();

  // Whether a change of a synced table is queued now.
  bool queueing() const { return queueing_; }

  // Turns queueing off or on until the current write transaction ends. Throws CoreError when no
  // write transaction is open, since nothing would turn the switch back on.
  void setQueueingForTransaction(bool enabled);

  // Turns queueing off or on with no transaction check; for the core's own statements, which
  // restore the previous value themselves.
  void setQueueing(bool enabled) { queueing_ = enabled; }

  // The `tx_id` for a change queued now: the same for every change of one transaction, larger
  // than every id handed out before on this database file (it is the `ks_crud` id the
  // transaction's first change receives). Throws CoreError when reading the queue fails.
  std::int64_t transactionId();

  // The schema `json` describes, parsed only when `json` differs from the text parsed last. The
  // reference stays valid until the next call. Throws parseSchema's CoreError.
  const SchemaDefinition& parsedSchema(std::string_view json);

 private:
  static int onCommit(void* self);
  static void onRollback(void* self);
  static void onUpdate(void* self, int operation, const char* database, const char* table,
                       sqlite3_int64 rowid);
  static int authorize(void* self, int action, const char* arg1, const char* arg2,
                       const char* database, const char* trigger);
  void endTransaction();

  sqlite3* db_;
  bool hooksInstalled_ = false;
  std::set<std::string, std::less<>> changedTables_;
  bool lostChange_ = false;
  std::optional<std::int64_t> transactionId_;
  // The table or view a DROP being prepared names, whose DELETE check must be allowed.
  std::optional<std::string> droppedTable_;
  bool queueing_ = true;
  std::string parsedSchemaJson_;
  std::optional<SchemaDefinition> parsedSchema_;
};

}  // namespace dz::core
