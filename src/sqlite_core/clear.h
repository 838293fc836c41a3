#pragma once
// darireru_clear: wipes what the database holds for syncing.
#include <cstdint>

#include <sqlite3.h>

namespace dz::core {

class ConnectionState;

// Always: empties the upload queue `ks_crud`, forgets every bucket but '$local' (whose target_op
// returns to 0), which buckets held which row and every completed sync, and gives the database a
// new client id. Then:
//  - the rows of the synced tables (and the downloaded rows of undeclared types) are deleted,
//    unless bit 1 (value 2) is set;
//  - the rows of the local-only tables are deleted too when bit 0 (value 1) is set.
// The deletions are not queued; they are reported as changed tables. All of it happens inside one
// savepoint. Throws CoreError for flags outside 0 to 3, before darireru_init(), or when a
// statement fails (nothing is cleared then).
void clearSyncData(sqlite3* db, ConnectionState& state, std::int64_t flags);

}  // namespace dz::core
