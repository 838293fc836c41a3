#pragma once
// CrudTransactions: the local transactions of the upload queue, oldest first, as an
// asynchronous sequence over one database.
//
// A local transaction is a run of queue entries with consecutive ids and the same tx_id: it
// ends at the first gap in the ids or the first change of tx_id, and an entry with a NULL
// tx_id stands alone. Iterating removes nothing: a fresh iterator starts again at the head.
//
// Plain values; an iterator is used by one task at a time.
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "engine/db/crud_transaction.h"

namespace dz::engine {

class DarireruDatabaseProtocol;

class CrudTransactionsIterator {
 public:
  explicit CrudTransactionsIterator(std::shared_ptr<DarireruDatabaseProtocol> db)
      : db_(std::move(db)) {}

  // The next local transaction after the last one returned, read on a read connection;
  // nullopt when no queued entry follows it. Read and decoding errors are thrown and leave
  // the iterator where it was.
  boost::asio::awaitable<std::optional<CrudTransaction>> next();

  // The clientId of the last entry handed out; -1 before the first.
  std::int64_t lastItemId() const { return lastItemId_; }

 private:
  std::int64_t lastItemId_ = -1;
  std::shared_ptr<DarireruDatabaseProtocol> db_;
};

class CrudTransactions {
 public:
  explicit CrudTransactions(std::shared_ptr<DarireruDatabaseProtocol> db) : db_(std::move(db)) {}

  // An iterator at the head of the queue.
  CrudTransactionsIterator makeIterator() const { return CrudTransactionsIterator(db_); }

 private:
  std::shared_ptr<DarireruDatabaseProtocol> db_;
};

}  // namespace dz::engine
