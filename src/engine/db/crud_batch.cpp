/*
 * Completes a batch through its last entry, whose clientId is the highest; `db` is not touched for
 * an empty batch.
 */
#include "engine/db/crud_batch.h"

#include <utility>

#include "engine/db/crud_completion.h"

namespace dz::engine {

boost::asio::awaitable<void> CrudBatch::complete(std::optional<std::string> writeCheckpoint) const {
  if (crud.empty()) co_return;
  co_await completeCrudEntries(*db, crud.back().clientId, std::move(writeCheckpoint));
}

}  // namespace dz::engine
