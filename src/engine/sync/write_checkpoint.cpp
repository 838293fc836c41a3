/*
 * Reads the queue's sequence, waits for the sync service outside any database transaction, then
 * checks the queue again inside one before it writes the target. An exception from the request or
 * the decoding leaves before that transaction starts, so the marker stays for another attempt.
 */
#include "engine/sync/write_checkpoint.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/db/crud_completion.h"
#include "engine/db/darireru_database_impl.h"
#include "engine/db/darireru_error.h"
#include "engine/sync/streaming_sync_client.h"
#include "engine/sync/sync_stream_request.h"

namespace dz::engine {
namespace {

// SQLite keeps this number when rows are deleted, so it reveals an entry that was both queued and
// removed: the table looks empty again, but 5 has become 6.
constexpr const char* kQueueSequence =
    "SELECT seq FROM main.sqlite_sequence WHERE name = 'ks_crud'";

std::int64_t firstInt64(const SqlCursor& cursor) { return cursor.getInt64(0); }
bool anyRow(const SqlCursor&) { return true; }

}  // namespace

std::string decodeWriteCheckpointResponse(const std::string& body) {
  const auto reply = nlohmann::json::parse(body);
  return reply.at("data").at("write_checkpoint").get<std::string>();
}

boost::asio::awaitable<void> applyWriteCheckpoint(StreamingSyncClient& client) {
  auto& db = *client.db;
  SqlParameters marker{kNoWriteCheckpointTarget};  // named: GCC 12 rejects braced lists in co_await
  const auto marked =
      co_await db.getOptional("SELECT 1 FROM ks_buckets WHERE name = '$local' AND target_op = ?",
                              std::move(marker), anyRow);
  if (!marked) co_return;
  const auto sequenceBefore = co_await db.getOptional(kQueueSequence, firstInt64);
  // SQLite adds the table's row with its first insert, so no row means nothing was ever queued.
  if (!sequenceBefore) co_return;

  const std::string checkpoint = co_await requestWriteCheckpoint(client);

  co_await db.writeTransaction([&](Transaction& transaction) {
    // An entry queued before the request and still waiting leaves the sequence unchanged, so the
    // comparison below cannot replace this check.
    if (transaction.getOptional("SELECT 1 FROM ks_crud LIMIT 1", anyRow)) return;
    const auto sequenceNow = transaction.getOptional(kQueueSequence, firstInt64);
    // Both sides are optionals, so a row that has disappeared also counts as a change.
    if (sequenceNow != sequenceBefore) return;
    transaction.execute(
        "UPDATE ks_buckets SET target_op = CAST(? AS INTEGER) WHERE name = '$local'", {checkpoint});
  });
}

boost::asio::awaitable<std::string> requestWriteCheckpoint(StreamingSyncClient& client) {
  const std::string clientId = co_await client.db->get(
      "SELECT darireru_client_id()", [](const SqlCursor& cursor) { return cursor.getString(0); });
  const auto credentials = co_await client.connector->credentials();
  if (!credentials) throw DarireruError::operationFailed("fetchCredentials() returned nil");

  auto request = makeWriteCheckpointRequest(*credentials, clientId, userAgent());
  const auto result = co_await client.httpClient->sendRequest(std::move(request));
  const int status = result.response.status;
  // This has to come before the throw below, which ends the coroutine for a 401 too.
  if (status == 401) client.connector->invalidate();
  if (status != 200) {
    throw DarireruError::operationFailed("Error getting write checkpoint: " +
                                         std::to_string(status));
  }
  co_return decodeWriteCheckpointResponse(result.body);
}

}  // namespace dz::engine
