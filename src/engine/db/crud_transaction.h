#pragma once
// CrudTransaction: the queued changes of one local write transaction, in queue order, and the
// database they were read from. The backend connector uploads them and then completes the
// transaction, which removes them from the upload queue.
//
// A snapshot: it does not change when the queue does. A plain value; copies share only the
// database.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/db/crud_entry.h"

namespace dz::engine {

class DarireruDatabaseProtocol;

struct CrudTransaction {
  std::optional<std::int64_t> transactionId;  // the first entry's; absent for a NULL tx_id
  std::vector<CrudEntry> crud;                // ascending clientId; never empty when read
  std::shared_ptr<DarireruDatabaseProtocol> db;

  // Removes the entries, and every entry queued before them, from the upload queue and sets
  // the local target, in one write transaction (see completeCrudEntries). `writeCheckpoint`
  // becomes the target when the queue is left empty. Throws what the database throws, and then
  // removes nothing. An empty transaction completes nothing.
  boost::asio::awaitable<void> complete(
      std::optional<std::string> writeCheckpoint = std::nullopt) const;
};

}  // namespace dz::engine
