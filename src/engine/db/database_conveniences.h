#pragma once
// Conveniences every database offers on top of DarireruDatabaseProtocol: the short forms of
// clearing, and reading the upload queue as a batch or as local transactions. Each only calls
// the database's own operations and passes their errors on unchanged.
#include <cstdint>
#include <memory>
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "engine/db/crud_batch.h"
#include "engine/db/crud_transaction.h"
#include "engine/db/crud_transactions.h"

namespace dz::engine {

class DarireruDatabaseProtocol;

// The two flags of DarireruDatabaseProtocol::disconnectAndClear, named so that the one-flag
// forms below can tell them apart.
struct ClearLocalOnlyTables {
  bool value;
};
struct KeepSyncedRows {
  bool value;
};

// db.disconnectAndClear(true, false): the upload queue, the sync state, the synced rows and
// the local-only rows go.
boost::asio::awaitable<void> disconnectAndClear(DarireruDatabaseProtocol& db);
// db.disconnectAndClear(clearLocalOnlyTables.value, false).
boost::asio::awaitable<void> disconnectAndClear(DarireruDatabaseProtocol& db,
                                                ClearLocalOnlyTables clearLocalOnlyTables);
// db.disconnectAndClear(true, keepSyncedRows.value).
boost::asio::awaitable<void> disconnectAndClear(DarireruDatabaseProtocol& db,
                                                KeepSyncedRows keepSyncedRows);

// Up to `limit` entries from the head of the upload queue, oldest first, read on a read
// connection; nullopt when the queue is empty. `hasMore` tells whether more entries stood
// behind them. A limit below 1 throws DarireruError::operationFailed; any positive limit,
// including the largest, is accepted.
boost::asio::awaitable<std::optional<CrudBatch>> getCrudBatch(
    std::shared_ptr<DarireruDatabaseProtocol> db, std::int32_t limit);

// The local transactions of the upload queue as a sequence over `db`.
CrudTransactions getCrudTransactions(std::shared_ptr<DarireruDatabaseProtocol> db);

// The oldest local transaction of the upload queue (the first step of a fresh
// CrudTransactions iterator); nullopt when the queue is empty.
boost::asio::awaitable<std::optional<CrudTransaction>> getNextCrudTransaction(
    std::shared_ptr<DarireruDatabaseProtocol> db);

}  // namespace dz::engine
