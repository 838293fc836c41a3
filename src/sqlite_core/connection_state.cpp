#include "sqlite_core/connection_state.h"

#include <string_view>

#include "sqlite_core/core_error.h"
#include "sqlite_core/sql.h"

namespace dz::core {

void ConnectionState::attachTransactionHooks() {
  sqlite3_commit_hook(db_, &ConnectionState::onCommit, this);
  sqlite3_rollback_hook(db_, &ConnectionState::onRollback, this);
}

void ConnectionState::installUpdateHooks() {
  if (hooksInstalled_) return;
  sqlite3_update_hook(db_, &ConnectionState::onUpdate, this);
  sqlite3_set_authorizer(db_, &ConnectionState::authorize, this);
  hooksInstalled_ = true;
}

std::vector<std::string> ConnectionState::takeChangedTables() {
  if (lostChange_) {
    lostChange_ = false;
    changedTables_.clear();
    throw CoreError("A changed table could not be recorded (out of memory)", SQLITE_NOMEM);
  }
  std::vector<std::string> tables(changedTables_.begin(), changedTables_.end());
  changedTables_.clear();
  return tables;
}

void ConnectionState::setQueueingForTransaction(bool enabled) {
  if (sqlite3_txn_state(db_, "main") != SQLITE_TXN_WRITE) {
    throw CoreError(
        "darireru_queue_writes() needs an open write transaction (BEGIN IMMEDIATE); the switch "
        "ends with that transaction");
  }
  queueing_ = enabled;
}

std::int64_t ConnectionState::transactionId() {
  if (!transactionId_) {
    // The id the next ks_crud row will get (AUTOINCREMENT never hands an id out twice), read
    // while this transaction holds the write lock, so no other connection can take it.
    Statement next(
        db_,
        "SELECT max(coalesce((SELECT seq FROM sqlite_sequence WHERE name = 'ks_crud'), 0),"
        " coalesce((SELECT max(id) FROM ks_crud), 0)) + 1");
    next.step();
    transactionId_ = next.columnInt64(0);
  }
  return *transactionId_;
}

void ConnectionState::endTransaction() {
  transactionId_.reset();
  queueing_ = true;
}

int ConnectionState::onCommit(void* self) {
  static_cast<ConnectionState*>(self)->endTransaction();
  return 0;  // let the commit proceed
}

void ConnectionState::onRollback(void* self) {
  static_cast<ConnectionState*>(self)->endTransaction();
}

void ConnectionState::onUpdate(void* self, int, const char*, const char* table, sqlite3_int64) {
  auto* state = static_cast<ConnectionState*>(self);
  // Called for every row written: the common case, a table already recorded, allocates nothing.
  if (state->changedTables_.contains(std::string_view(table))) return;
  try {
    state->changedTables_.emplace(table);
  } catch (const std::bad_alloc&) {
    // The hook cannot fail the write; the loss is reported by the next takeChangedTables().
    state->lostChange_ = true;
  }
}

int ConnectionState::authorize(void* self, int action, const char* name, const char*, const char*,
                               const char*) {
  auto& state = *static_cast<ConnectionState*>(self);
  switch (action) {
    case SQLITE_DROP_TABLE:
    case SQLITE_DROP_TEMP_TABLE:
    case SQLITE_DROP_VIEW:
    case SQLITE_DROP_TEMP_VIEW:
    case SQLITE_DROP_VTABLE:
      // SQLite asks next for a DELETE on the object being dropped, and drops nothing when that
      // is answered with SQLITE_IGNORE.
      state.droppedTable_ = name != nullptr ? name : "";
      return SQLITE_OK;
    case SQLITE_DELETE: {
      if (name == nullptr) return SQLITE_OK;
      const std::string_view table(name);
      // Every DROP also asks for a DELETE on the schema table; SQLite's own tables are never
      // reported anyway.
      if (table.starts_with("sqlite_")) return SQLITE_OK;
      if (state.droppedTable_ == table) {
        state.droppedTable_.reset();
        return SQLITE_OK;
      }
      // SQLITE_IGNORE keeps the statement's meaning but turns off the truncate optimisation,
      // under which SQLite would delete all rows without calling the update hook.
      return SQLITE_IGNORE;
    }
    default:
      return SQLITE_OK;
  }
}

const SchemaDefinition& ConnectionState::parsedSchema(std::string_view json) {
  if (!parsedSchema_ || json != parsedSchemaJson_) {
    parsedSchema_.reset();
    parsedSchema_ = parseSchema(json);
    parsedSchemaJson_ = json;
  }
  return *parsedSchema_;
}

}  // namespace dz::core
