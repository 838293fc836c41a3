#pragma once
// darireru_offline_sync_status: the sync status as the database alone knows it.
#include <string>

#include <sqlite3.h>

namespace dz::core {

// The status JSON with no sync running: {"connected": false, "connecting": false,
// "priority_status": [...], "streams": []}, without "downloading". "priority_status" holds one
// {"priority", "last_synced_at" (whole seconds since 1970, UTC), "has_synced": true} per completed
// sync stored in ks_sync_status, highest priority (lowest code) first. Throws CoreError.
std::string offlineSyncStatus(sqlite3* db);

}  // namespace dz::core
