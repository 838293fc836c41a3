#include "sqlite_core/offline_status.h"

#include <nlohmann/json.hpp>

#include "sqlite_core/sql.h"

namespace dz::core {

std::string offlineSyncStatus(sqlite3* db) {
  nlohmann::ordered_json priorities = nlohmann::ordered_json::array();
  Statement entries(db, "SELECT priority, last_synced_at FROM ks_sync_status ORDER BY priority");
  while (entries.step()) {
    priorities.push_back({{"priority", entries.columnInt64(0)},
                          {"last_synced_at", entries.columnInt64(1)},
                          {"has_synced", true}});
  }
  const nlohmann::ordered_json status = {{"connected", false},
                                         {"connecting", false},
                                         {"priority_status", std::move(priorities)},
                                         {"streams", nlohmann::ordered_json::array()}};
  return status.dump();
}

}  // namespace dz::core
