/*
 * Writes and counts the records of rejected uploads, and marks refused orders to be kept. The
 * writes run on the caller's transaction, so a record and the marks can be committed together.
 */
#include "store/dead_letters.h"

#include <date/date.h>

#include <chrono>

#include "model/identifiers.h"

namespace dz::store {
namespace {

// The current time as an internet date-time in UTC with whole seconds.
std::string nowTimestamp() {
  // Flooring to seconds keeps the fraction out of %T: 17:27:48.9 is written as 17:27:48.
  return date::format("%FT%TZ",
                      std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now()));
}

}  // namespace

void insertDeadLetter(engine::Transaction& transaction, const std::string& opId,
                      const std::string& tableName, const std::string& entityId,
                      const std::string& reason, std::optional<std::int64_t> httpStatus,
                      const std::string& payload) {
  // An empty id cannot tell one operation from another, so the lookup is skipped. Otherwise the
  // second record without an id would be dropped as a duplicate.
  if (!opId.empty()) {
    const auto recorded =
        transaction.getOptional("SELECT 1 FROM commerce_upload_deadletter WHERE op_id = ? LIMIT 1",
                                {opId}, [](const engine::SqlCursor&) { return true; });
    if (recorded) return;
  }
  transaction.execute(
      "INSERT INTO commerce_upload_deadletter\n"
      "    (id, op_id, table_name, entity_id, reason, http_status, payload, created_at)\n"
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      {model::uuidV7String(), opId, tableName, entityId, reason, httpStatus, payload,
       nowTimestamp()});
}

void keepRefusedOrder(engine::Transaction& transaction, const std::string& orderId) {
  // The SELECT is run for the effect of its function, which is called once for each matching row.
  transaction.execute(
      "SELECT darireru_keep_local_row('commerce_orders', id) FROM commerce_orders WHERE id = ?",
      {orderId});
  transaction.execute(
      "SELECT darireru_keep_local_row('commerce_order_items', id)\n"
      "FROM commerce_order_items WHERE order_id = ?",
      {orderId});
}

std::int64_t deadLetterCount(engine::ConnectionContext& context) {
  // count(*) gives one row even for an empty table, so there is always a value to read.
  return context.get("SELECT count(*) AS n FROM commerce_upload_deadletter",
                     [](const engine::SqlCursor& c) { return c.getInt64("n"); });
}

}  // namespace dz::store
