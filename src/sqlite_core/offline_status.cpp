/*
 * Serializes syncStatusJson's result for a caller holding only a database handle, passing the
 * current time.
 */
#include "sqlite_core/offline_status.h"

#include "sqlite_core/sync_status_json.h"

namespace dz::core {

std::string offlineSyncStatus(sqlite3* db) {
  return syncStatusJson(db, false, false, nullptr, {}, secondsSinceEpoch()).dump();
}

}  // namespace dz::core
