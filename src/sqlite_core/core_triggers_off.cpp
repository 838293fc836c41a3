/*
 * Switches a connection's triggers off for an object's lifetime, unless the main or temp schema
 * holds a trigger without the core's prefix. The constructor records whether it made the switch,
 * and the destructor undoes only that.
 */
#include "sqlite_core/core_triggers_off.h"

#include <string>

#include "sqlite_core/crud_triggers.h"
#include "sqlite_core/sql.h"

namespace dz::core {

CoreTriggersOff::CoreTriggersOff(sqlite3* db) : db_(db) {
  const std::string prefix(kTriggerPrefix);
  Statement others(db,
                   "SELECT 1 FROM sqlite_master WHERE type = 'trigger' AND substr(name, 1, ?1) != ?2 "
                   "UNION ALL SELECT 1 FROM sqlite_temp_master WHERE type = 'trigger' LIMIT 1");
  others.bindInt64(1, static_cast<std::int64_t>(prefix.size()));
  others.bindText(2, prefix);
  if (others.step()) return;
  int enabled = 1;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, -1, &enabled);
  // Triggers were off already, so whoever switched them off decides when they return.
  if (enabled == 0) return;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
  switched_ = true;
}

CoreTriggersOff::~CoreTriggersOff() {
  if (switched_) sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_TRIGGER, 1, nullptr);
}

}  // namespace dz::core
