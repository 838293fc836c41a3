/*
 * Puts the whole completion into one callback that owns its arguments and runs inside the
 * database's writeTransaction.
 */
#include "engine/db/crud_completion.h"

#include <utility>

#include "engine/db/darireru_database.h"

namespace dz::engine {

boost::asio::awaitable<void> completeCrudEntries(DarireruDatabaseProtocol& db,
                                                 std::int64_t lastClientId,
                                                 std::optional<std::string> writeCheckpoint) {
  auto work = [lastClientId, checkpoint = std::move(writeCheckpoint)](Transaction& transaction) {
    transaction.execute("DELETE FROM ks_crud WHERE id <= ?", {lastClientId});
    if (checkpoint) {
      // Asked after the delete, so only entries newer than the completed ones count. With ids 1 to
      // 4 and lastClientId 3, row 4 remains and the checkpoint is not used.
      const bool queueEmpty = !transaction.getOptional(
          "SELECT 1 FROM ks_crud", [](const SqlCursor&) { return true; });
      if (queueEmpty) {
        transaction.execute(
            "UPDATE ks_buckets SET target_op = CAST(? AS INTEGER) WHERE name = '$local'",
            {*checkpoint});
        // Leaves only the callback, so the update below does not overwrite the checkpoint.
        return;
      }
    }
    transaction.execute("UPDATE ks_buckets SET target_op = ? WHERE name = '$local'",
                        {kNoWriteCheckpointTarget});
  };
  co_await db.writeTransaction(std::move(work));
}

}  // namespace dz::engine
