#pragma once
// The write checkpoint: once the upload queue is empty after changes were completed, the sync
// client asks the sync service for a checkpoint that covers this client's uploaded writes and
// stores it as the '$local' target, so that the sync core waits for a checkpoint of the stream
// that reflects those writes before it applies downloaded data over them.
//
// Completing uploaded changes leaves the marker kNoWriteCheckpointTarget in the '$local' target
// (crud_completion.h); these functions only act while that marker is there.
#include <boost/asio/awaitable.hpp>
#include <string>

namespace dz::engine {

class StreamingSyncClient;

// The reply of the sync service: {"data": {"write_checkpoint": "<integer as text>"}}. Both keys
// are required and the checkpoint must be a JSON string; other keys are ignored. Throws
// nlohmann::json's parse or type error otherwise.
std::string decodeWriteCheckpointResponse(const std::string& body);

// Does nothing unless the '$local' target holds the marker and the upload queue has ever held an
// entry. Otherwise requests a checkpoint and, in one write transaction, stores it as the target
// only when the queue is still empty and no entry was queued since the request was made (the
// queue's autoincrement sequence is unchanged); a write queued meanwhile keeps the marker, and
// the cycle after its upload asks again. Throws the errors of the request and of the database.
boost::asio::awaitable<void> applyWriteCheckpoint(StreamingSyncClient& client);

// GET <endpoint>/write-checkpoint2.json?client_id=<the core's client id> with the client's
// cached (or freshly fetched) credentials; returns the checkpoint text. Fails with
// DarireruError::operationFailed "fetchCredentials() returned nil" without credentials, and
// "Error getting write checkpoint: <status>" for any status but 200; a 401 first empties the
// credentials cache so that the next attempt fetches new ones.
boost::asio::awaitable<std::string> requestWriteCheckpoint(StreamingSyncClient& client);

}  // namespace dz::engine
