#pragma once
// The two requests the sync client sends to the sync service, built from the connector's
// credentials: the sync stream (POST <endpoint>/sync/stream) and the write checkpoint
// (GET <endpoint>/write-checkpoint2.json?client_id=...), and the opening of the stream.
//
// URL failures are DarireruError operationFailed with the messages "Invalid backend connector
// URL: " + endpoint (the endpoint does not parse) and "Invalid resolved backend connector URL: "
// + the joined URL (the result is no absolute URL).
#include <functional>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "engine/db/credentials.h"
#include "engine/sync/http_client.h"

namespace dz::engine {

// The sync stream request: the endpoint's path followed by "/sync/stream" (an endpoint path
// ending in "/" gives a doubled slash), method POST, time-out 60 seconds (of silence, not of the
// whole stream), the headers "Authorization" = "Token " + token, "User-Agent" = userAgent,
// "Content-Type" = "application/json" and "Accept" = "application/x-ndjson", and `body`, the
// JSON request the core asked for.
HttpRequest makeSyncStreamRequest(const DarireruCredentials& credentials,
                                  const std::string& userAgent, std::string body);

// The write checkpoint request: the endpoint's path followed by "/write-checkpoint2.json", the
// query replaced by the single item client_id, method GET, time-out 60 seconds, the headers
// "Authorization" = "Token " + token and "User-Agent" = userAgent, no body.
HttpRequest makeWriteCheckpointRequest(const DarireruCredentials& credentials,
                                       const std::string& clientId, const std::string& userAgent);

// Sends the sync stream request and returns its lines when the status is exactly 200. A 401,
// in the response or in the UnexpectedResponseError of a wrong content type, first awaits
// `onUnauthorized` (the caller drops its cached credentials there). Any other status fails
// with DarireruError "POST " + URL + " failed with status code " + status; the client's errors
// pass unchanged.
boost::asio::awaitable<std::unique_ptr<SyncLineResponse>> openSyncStream(
    HttpClient& client, HttpRequest request,
    std::function<boost::asio::awaitable<void>()> onUnauthorized);

}  // namespace dz::engine
