#pragma once
// darireru_offline_sync_status: the sync status as the database alone knows it.
#include <string>

#include <sqlite3.h>

namespace dz::core {

// The status JSON with no sync running (sync_status_json.h): not connected, not connecting, no
// "downloading", the completed syncs and the live stream subscriptions, none of them active.
// Throws CoreError.
std::string offlineSyncStatus(sqlite3* db);

}  // namespace dz::core
