#include "store/pending_create.h"

#include "store/upload_head.h"

namespace dz::store {
namespace {

struct OrderMarks {
  std::int64_t edited = 0;
  std::string lifecycleOp;
  std::string manifestOp;
};

}  // namespace

bool isPendingCreate(engine::ConnectionContext& context, const std::string& orderId) {
  // An entry already handed to an upload may have reached the platform: its create counts as
  // uploaded, so the order is cancelled or marked, not deleted or left unmarked.
  const auto queued = context.getOptional(
      std::string("SELECT 1 FROM ks_crud\n"
                  "WHERE json_extract(data, '$.id') = ?\n"
                  "  AND json_extract(data, '$.op') = 'PUT'\n"
                  "  AND id > ") +
          kUploadAttemptedThroughSql + "\nLIMIT 1",
      {orderId}, [](const engine::SqlCursor&) { return true; });
  if (!queued) return false;

  const auto marks = context.getOptional(
      "SELECT COALESCE(edited, 0) AS edited,\n"
      "       COALESCE(lifecycle_op, '') AS lifecycle_op,\n"
      "       COALESCE(manifest_op, '') AS manifest_op\n"
      "FROM commerce_orders WHERE id = ?",
      {orderId}, [](const engine::SqlCursor& c) {
        return OrderMarks{c.getInt64("edited"),
                          c.getStringOptional("lifecycle_op").value_or(std::string()),
                          c.getStringOptional("manifest_op").value_or(std::string())};
      });
  if (!marks) return true;
  return marks->edited == 0 && marks->lifecycleOp.empty() && marks->manifestOp.empty();
}

}  // namespace dz::store
