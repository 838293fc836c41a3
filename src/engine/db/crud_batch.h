#pragma once
// CrudBatch: entries from the head of the upload queue regardless of the transactions that
// wrote them, up to a limit, and the database they were read from.
//
// A snapshot: it does not change when the queue does. A plain value; copies share only the
// database.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "engine/db/crud_entry.h"

namespace dz::engine {

class DarireruDatabaseProtocol;

struct CrudBatch {
  bool hasMore = false;         // at least one more entry stood behind the batch when read
  std::vector<CrudEntry> crud;  // ascending clientId; never empty when read
  std::shared_ptr<DarireruDatabaseProtocol> db;

  // As CrudTransaction::complete: removes the entries, and every entry queued before them, and
  // sets the local target, in one write transaction. An empty batch completes nothing.
  boost::asio::awaitable<void> complete(
      std::optional<std::string> writeCheckpoint = std::nullopt) const;
};

}  // namespace dz::engine
