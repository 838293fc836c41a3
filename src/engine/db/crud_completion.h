#pragma once
// Completing uploaded entries of the upload queue: what CrudTransaction::complete and
// CrudBatch::complete do.
#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

namespace dz::engine {

class DarireruDatabaseProtocol;

// The local target that says uploaded changes were completed without a write checkpoint.
inline constexpr std::int64_t kNoWriteCheckpointTarget = 9223372036854775807;

// In one write transaction of `db`: deletes every ks_crud row whose id is at most
// `lastClientId` (so also entries queued before the completed ones), then sets the '$local'
// target of ks_buckets to `writeCheckpoint` (text holding an integer) when one is given and the
// queue is now empty, and to kNoWriteCheckpointTarget otherwise. All or nothing: on failure the
// transaction is rolled back and its error thrown.
boost::asio::awaitable<void> completeCrudEntries(DarireruDatabaseProtocol& db,
                                                 std::int64_t lastClientId,
                                                 std::optional<std::string> writeCheckpoint);

}  // namespace dz::engine
