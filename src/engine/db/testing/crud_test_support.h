#pragma once
// Helpers for the tests of the upload-queue records: queue entries straight into ks_crud, and
// read the queue and the local target back.
//
// Test-only; not part of the dz_engine_db library's interface.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/db/crud_entry.h"
#include "engine/db/darireru_database.h"
#include "engine/db/sql_cursor.h"

namespace dz::engine::testing_support {

// Queues a PUT of row "r<id>" of "items" under `id` and `txId` (NULL when absent).
inline boost::asio::awaitable<void> queueEntry(std::shared_ptr<DarireruDatabaseProtocol> db,
                                               std::int64_t id, std::optional<std::int64_t> txId) {
  SqlParameters parameters{id, txId};  // named: GCC 12 rejects braced lists in co_await
  co_await db->execute(
      "INSERT INTO ks_crud (id, tx_id, data) "
      "VALUES (?, ?, json_object('op', 'PUT', 'type', 'items', 'id', 'r' || ?1))",
      std::move(parameters));
}

// Queues `count` entries with the ids and tx_ids 1 to count.
inline boost::asio::awaitable<void> queueEntries(std::shared_ptr<DarireruDatabaseProtocol> db,
                                                 std::int64_t count) {
  SqlParameters parameters{count};
  co_await db->execute(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
      "INSERT INTO ks_crud (id, tx_id, data) "
      "SELECT i, i, json_object('op', 'PUT', 'type', 'items', 'id', 'r' || i) FROM n",
      std::move(parameters));
}

// The ids still queued, in order.
inline boost::asio::awaitable<std::vector<std::int64_t>> queuedIds(
    std::shared_ptr<DarireruDatabaseProtocol> db) {
  co_return co_await db->getAll("SELECT id FROM ks_crud ORDER BY id",
                                [](const SqlCursor& cursor) { return cursor.getInt64(0); });
}

// The target_op of the '$local' row of ks_buckets.
inline boost::asio::awaitable<std::int64_t> localTarget(
    std::shared_ptr<DarireruDatabaseProtocol> db) {
  co_return co_await db->get("SELECT target_op FROM ks_buckets WHERE name = '$local'",
                             [](const SqlCursor& cursor) { return cursor.getInt64(0); });
}

// The clientIds of `entries`, in order.
inline std::vector<std::int64_t> clientIds(const std::vector<CrudEntry>& entries) {
  std::vector<std::int64_t> ids;
  for (const auto& entry : entries) ids.push_back(entry.clientId);
  return ids;
}

}  // namespace dz::engine::testing_support
