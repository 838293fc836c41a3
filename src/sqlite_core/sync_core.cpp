/*
 * Equips a new SQLite connection with the core's SQL functions. sqlite3_darireru_init() creates
 * one ConnectionState and walks kFunctions, giving each registration its own holder of that shared
 * state. When SQL calls a function, SQLite enters guarded(), which runs the body and turns an
 * exception into an SQL error; the body finds the state through stateOf() and leaves most of the
 * work to the core's other modules. darireru_control is registered after the table, and the
 * transaction hooks are attached last.
 */
#include "sqlite_core/sync_core.h"

#include <memory>
#include <new>
#include <string>

#include <nlohmann/json.hpp>

#include "sqlite_core/clear.h"
#include "sqlite_core/connection_state.h"
#include "sqlite_core/core_error.h"
#include "sqlite_core/core_tables.h"
#include "sqlite_core/entry_value.h"
#include "sqlite_core/offline_status.h"
#include "sqlite_core/schema_replacement.h"
#include "sqlite_core/sql.h"
#include "sqlite_core/sync_control.h"
#include "sqlite_core/uuid.h"

namespace dz::core {
namespace {

using StatePtr = std::shared_ptr<ConnectionState>;
using Args = sqlite3_value**;

// Every function registration holds one reference to the connection's state; SQLite destroys it
// with the registration, at the latest when the connection is freed.
void releaseState(void* holder) { std::unique_ptr<StatePtr> owned(static_cast<StatePtr*>(holder)); }

// The user data is the heap-allocated holder, so the first dereference gives the shared_ptr and
// the second the state. The reference holds as long as the registration does, which covers the
// whole call.
ConnectionState& stateOf(sqlite3_context* context) {
  return **static_cast<StatePtr*>(sqlite3_user_data(context));
}

// SQLITE_TRANSIENT makes SQLite copy the text before the call returns. Callers pass temporaries,
// which are gone once the body ends.
void resultText(sqlite3_context* context, const std::string& text) {
  sqlite3_result_text64(context, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
}

// Checks the type instead of letting SQLite convert, so NULL or the number 1 is an error. The
// returned view points into memory that belongs to the argument and must not be kept after the
// function body returns.
std::string_view textArgument(sqlite3_value* value, const char* function) {
  if (sqlite3_value_type(value) != SQLITE_TEXT) {
    throw CoreError(std::string(function) + ": expected a text argument");
  }
  // The text is fetched before the length: sqlite3_value_bytes() then counts the bytes of this
  // UTF-8 form, and no later conversion can move the pointer.
  const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(value));
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// Accepts nothing but a stored integer: 1.0 and '1' throw rather than being converted.
std::int64_t integerArgument(sqlite3_value* value, const char* function) {
  if (sqlite3_value_type(value) != SQLITE_INTEGER) {
    throw CoreError(std::string(function) + ": expected an integer argument");
  }
  return sqlite3_value_int64(value);
}

void version(sqlite3_context* context, int, Args) {
  resultText(context, std::string(kCoreVersion));
}

void init(sqlite3_context* context, int, Args) { createCoreTables(stateOf(context).db()); }

void replaceSchemaFunction(sqlite3_context* context, int, Args args) {
  ConnectionState& state = stateOf(context);
  replaceSchema(state.db(), state, textArgument(args[0], "darireru_replace_schema"));
}

// The mode must match exactly, so 'GET' is an error. 'install' sets no result, which SQL sees as
// NULL; 'get' takes the recorded names out of the state, so a second 'get' reports only later
// changes.
void updateHooks(sqlite3_context* context, int, Args args) {
  const std::string_view mode = textArgument(args[0], "darireru_update_hooks");
  ConnectionState& state = stateOf(context);
  if (mode == "install") {
    state.installUpdateHooks();
  } else if (mode == "get") {
    resultText(context, nlohmann::json(state.takeChangedTables()).dump());
  } else {
    throw CoreError("darireru_update_hooks: unknown mode '" + std::string(mode) +
                    "' (expected 'install' or 'get')");
  }
}

void offlineStatus(sqlite3_context* context, int, Args) {
  resultText(context, offlineSyncStatus(stateOf(context).db()));
}

void clear(sqlite3_context* context, int, Args args) {
  ConnectionState& state = stateOf(context);
  clearSyncData(state.db(), state, integerArgument(args[0], "darireru_clear"));
}

void clientIdFunction(sqlite3_context* context, int, Args) {
  resultText(context, clientId(stateOf(context).db()));
}

// Every value other than 0 switches queueing on, so 2 and -1 act like 1.
void queueWrites(sqlite3_context* context, int, Args args) {
  stateOf(context).setQueueingForTransaction(integerArgument(args[0], "darireru_queue_writes") !=
                                             0);
}

// Works by deleting the row's record from ks_updated_rows; the data row itself is not touched. A
// pair without a record deletes nothing and still succeeds. Both arguments are checked before the
// statement runs, so a wrong type changes nothing.
void keepLocalRow(sqlite3_context* context, int, Args args) {
  Statement forget(stateOf(context).db(),
                   "DELETE FROM ks_updated_rows WHERE row_type = ? AND row_id = ?");
  forget.bindText(1, textArgument(args[0], "darireru_keep_local_row"));
  forget.bindText(2, textArgument(args[1], "darireru_keep_local_row"));
  forget.step();
}

void uuid(sqlite3_context* context, int, Args) { resultText(context, randomUuid()); }

// SQLite has no boolean type, hence 1 or 0.
void queueing(sqlite3_context* context, int, Args) {
  sqlite3_result_int(context, stateOf(context).queueing() ? 1 : 0);
}

void transactionId(sqlite3_context* context, int, Args) {
  sqlite3_result_int64(context, stateOf(context).transactionId());
}

// Runs one function body and turns its exception into the statement's error: no exception may
// cross SQLite's C frames.
template <void (*Body)(sqlite3_context*, int, Args)>
void guarded(sqlite3_context* context, int argc, Args args) {
  // Body is a template argument, so each instantiation is a plain function with the signature
  // SQLite expects and the user data stays free for the state.
  try {
    Body(context, argc, args);
  } catch (...) {
    // Must be called inside the handler, while the exception is still the current one.
    reportCurrentException(context);
  }
}

struct FunctionSpec {
  const char* name;
  // SQLite refuses a call with another number of arguments, which is why the bodies index args
  // without looking at the count. -1 admits any number, so such a body has to check for itself.
  int argumentCount;
  int flags;
  void (*body)(sqlite3_context*, int, Args);
};

// Functions that change the database may run only from top-level SQL, never from a trigger or
// view. The ones the queueing triggers call are marked innocuous so that triggers may use them
// even with PRAGMA trusted_schema off.
constexpr FunctionSpec kFunctions[] = {
    {"darireru_rs_version", 0, SQLITE_DETERMINISTIC, &guarded<version>},
    {"ks_entry_value", 1, SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, &guarded<entryValueFunction>},
    {"ks_changed_object", -1, SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
     &guarded<changedObjectFunction>},
    {"darireru_init", 0, SQLITE_DIRECTONLY, &guarded<init>},
    {"darireru_replace_schema", 1, SQLITE_DIRECTONLY, &guarded<replaceSchemaFunction>},
    {"darireru_update_hooks", 1, SQLITE_DIRECTONLY, &guarded<updateHooks>},
    {"darireru_offline_sync_status", 0, 0, &guarded<offlineStatus>},
    {"darireru_clear", 1, SQLITE_DIRECTONLY, &guarded<clear>},
    {"darireru_client_id", 0, 0, &guarded<clientIdFunction>},
    {"darireru_queue_writes", 1, SQLITE_DIRECTONLY, &guarded<queueWrites>},
    {"darireru_keep_local_row", 2, SQLITE_DIRECTONLY, &guarded<keepLocalRow>},
    {"uuid", 0, 0, &guarded<uuid>},
    {"ks_queueing", 0, SQLITE_INNOCUOUS, &guarded<queueing>},
    {"ks_tx_id", 0, SQLITE_INNOCUOUS, &guarded<transactionId>},
};

int initConnection(sqlite3* db, char** errorMessage) {
  try {
    // This local reference ends with the function; afterwards the registrations keep the state
    // alive.
    auto state = std::make_shared<ConnectionState>(db);
    for (const FunctionSpec& function : kFunctions) {
      auto holder = std::make_unique<StatePtr>(state);
      // SQLite owns the holder from here on, also when the registration fails.
      const int rc = sqlite3_create_function_v2(db, function.name, function.argumentCount,
                                                SQLITE_UTF8 | function.flags, holder.release(),
                                                function.body, nullptr, nullptr, &releaseState);
      // Stops at the first failure. An error code from an automatic extension makes opening the
      // connection fail, and SQLite frees the message.
      if (rc != SQLITE_OK) {
        if (errorMessage != nullptr) {
          *errorMessage =
              sqlite3_mprintf("Could not register %s: %s", function.name, sqlite3_errstr(rc));
        }
        return rc;
      }
    }
    if (const int rc = registerControlFunction(db, state); rc != SQLITE_OK) {
      if (errorMessage != nullptr) {
        *errorMessage = sqlite3_mprintf("Could not register darireru_control: %s", sqlite3_errstr(rc));
      }
      return rc;
    }
    // Comes after every registration, so an early return above leaves no hook attached.
    state->attachTransactionHooks();
    return SQLITE_OK;
  } catch (const std::bad_alloc&) {
    // The caller is C code, so running out of memory has to leave as a result code.
    return SQLITE_NOMEM;
  }
}

}  // namespace

int registerAutoExtension() noexcept {
  // void(*)(void) is SQLite's type for any entry point; SQLite calls it with the real signature.
  return sqlite3_auto_extension(reinterpret_cast<void (*)(void)>(&sqlite3_darireru_init));
}

}  // namespace dz::core

// The routines pointer stays unnamed because the core is linked into the program and calls SQLite
// directly.
extern "C" int sqlite3_darireru_init(sqlite3* db, char** errorMessage,
                                     const sqlite3_api_routines*) {
  return dz::core::initConnection(db, errorMessage);
}
