#include "engine/db/crud_transactions.h"

#include <utility>
#include <vector>

#include "engine/db/darireru_database.h"

namespace dz::engine {

namespace {

// Starts at the smallest id above the parameter and follows the ids one by one while the next
// id exists and has the same tx_id (NULL never equals NULL).
constexpr const char* kNextTransactionSql =
    "WITH RECURSIVE crud_entries AS (\n"
    "  SELECT id, tx_id, data FROM ks_crud WHERE id = (SELECT min(id) FROM ks_crud WHERE id > ?)\n"
    "  UNION ALL\n"
    "  SELECT ks_crud.id, ks_crud.tx_id, ks_crud.data FROM ks_crud\n"
    "    INNER JOIN crud_entries ON crud_entries.id + 1 = rowid\n"
    "  WHERE crud_entries.tx_id = ks_crud.tx_id\n"
    ")\n"
    "SELECT * FROM crud_entries;";

}  // namespace

boost::asio::awaitable<std::optional<CrudTransaction>> CrudTransactionsIterator::next() {
  // Named: GCC 12 cannot compile a braced list inside a co_await expression.
  SqlParameters after{lastItemId_};
  std::vector<CrudEntry> entries =
      co_await db_->getAll(kNextTransactionSql, std::move(after), &CrudEntry::fromRow);
  if (entries.empty()) co_return std::nullopt;
  lastItemId_ = entries.back().clientId;
  const auto transactionId = entries.front().transactionId;
  co_return CrudTransaction{transactionId, std::move(entries), db_};
}

}  // namespace dz::engine
