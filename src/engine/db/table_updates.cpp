/*
 * Asks the core for the changed tables as JSON text, decodes it into a set of names and publishes
 * that set unless it is empty.
 */
#include "engine/db/table_updates.h"

#include <optional>

#include <nlohmann/json.hpp>

namespace dz::engine {

void readAffectedTables(const NativeConnectionLease& writer,
                        const std::function<void(const TableNames&)>& publish,
                        LoggerProtocol& logger) {
  TableNames tables;
  try {
    auto text = writer.query("SELECT darireru_update_hooks('get')", {},
                             [](NativeStatementIterator& rows) {
                               return rows.nextMapped(
                                   [](const SqlCursor& cursor) { return cursor.getString(0); });
                             });
    if (!text) return;
    tables = nlohmann::json::parse(*text).get<TableNames>();
  } catch (...) {
    logger.warning("Could not read affected tables", "NativeConnectionPool");
    return;
  }
  // Outside the try, so that an error thrown by `publish` is not logged as a failed read.
  if (!tables.empty()) publish(tables);
}

}  // namespace dz::engine
