/*
 * Shorthands over the database protocol: clearing with default flags, and reading the upload queue
 * as one batch or one transaction. The clearing overloads fill in what the caller omits, by
 * default clearing local-only tables and keeping no synced rows.
 */
#include "engine/db/database_conveniences.h"

#include <string>
#include <utility>
#include <vector>

#include "engine/db/darireru_database.h"
#include "engine/db/darireru_error.h"

namespace dz::engine {

boost::asio::awaitable<void> disconnectAndClear(DarireruDatabaseProtocol& db) {
  return db.disconnectAndClear(true, false);
}

boost::asio::awaitable<void> disconnectAndClear(DarireruDatabaseProtocol& db,
                                                ClearLocalOnlyTables clearLocalOnlyTables) {
  return db.disconnectAndClear(clearLocalOnlyTables.value, false);
}

boost::asio::awaitable<void> disconnectAndClear(DarireruDatabaseProtocol& db,
                                                KeepSyncedRows keepSyncedRows) {
  return db.disconnectAndClear(true, keepSyncedRows.value);
}

boost::asio::awaitable<std::optional<CrudBatch>> getCrudBatch(
    std::shared_ptr<DarireruDatabaseProtocol> db, std::int32_t limit) {
  // A batch is never empty, so a limit that admits no entry has no answer.
  if (limit < 1) throw DarireruError::operationFailed("CRUD batch limit must be at least 1");
  // One row more than asked tells whether more entries follow; 64 bits so the largest limit
  // does not overflow.
  SqlParameters rowsToRead{std::int64_t{limit} + 1};
  // Ascending ids put the oldest entries first, so the surplus row, if read, is the last one.
  std::vector<CrudEntry> entries =
      co_await db->getAll("SELECT id, tx_id, data FROM ks_crud ORDER BY id ASC LIMIT ?",
                          std::move(rowsToRead), &CrudEntry::fromRow);
  if (entries.empty()) co_return std::nullopt;
  // With limit 2 and three queued entries, three rows are read, hasMore becomes true and the third
  // is dropped; with two queued, both stay and hasMore is false.
  const bool hasMore = entries.size() > static_cast<std::size_t>(limit);
  if (hasMore) entries.pop_back();
  co_return CrudBatch{hasMore, std::move(entries), std::move(db)};
}

CrudTransactions getCrudTransactions(std::shared_ptr<DarireruDatabaseProtocol> db) {
  return CrudTransactions(std::move(db));
}

boost::asio::awaitable<std::optional<CrudTransaction>> getNextCrudTransaction(
    std::shared_ptr<DarireruDatabaseProtocol> db) {
  // The iterator is a local of this coroutine, so it lives until next() has finished; only its
  // first result is taken.
  auto transactions = getCrudTransactions(std::move(db)).makeIterator();
  co_return co_await transactions.next();
}

}  // namespace dz::engine
