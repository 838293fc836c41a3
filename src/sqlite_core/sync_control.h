#pragma once
// darireru_control(op, payload): the sync state machine of one database connection (the engine
// calls it on its single write connection). Each call hands the core one event and answers a JSON
// array of the instructions the engine must carry out next, in order:
//   {"LogLine": {"severity": "DEBUG"|"INFO"|"WARNING", "line": text}}
//   {"UpdateSyncStatus": {"status": the status JSON (sync_status_json.h)}}
//   {"EstablishSyncStream": {"request": the request body (sync_line_protocol.h)}}
//   {"FetchCredentials": {"did_expire": bool}}
//   {"CloseSyncStream": {"hide_disconnect": bool}}
//   {"DidCompleteSync": {}}
//
// Operations (payload in brackets) and their answers:
//   "start" (text: {"parameters", "schema", "include_defaults", "active_streams",
//       "app_metadata"}, each optional): begins an iteration, forgetting any earlier one and the
//       data it had not applied; answers the status "connecting" and EstablishSyncStream. The
//       rows are written by the schema installed with darireru_replace_schema; "schema" is not
//       read.
//   "connection" ('established'): the stream is open; status "connected".
//   "connection" ('end'): the stream has ended; status disconnected and CloseSyncStream
//       (hide_disconnect false), so the engine never waits on an ended stream; the iteration ends.
//   "line_text" (text): one line of the stream (sync_line_protocol.h). Status updates with the
//       download progress; a completed checkpoint is applied when it may be (sync_download.h),
//       answered with the status (completed syncs) and DidCompleteSync, else held back until
//       "completed_upload"; "token_expires_in" of 30 s or less asks once per iteration for
//       FetchCredentials (did_expire false), of 0 or less FetchCredentials (did_expire true) and
//       CloseSyncStream (false). Malformed lines fail the call and change nothing.
//   "completed_upload" (NULL): applies a held-back checkpoint if it now may be.
//   "refreshed_token" (NULL): CloseSyncStream (hide_disconnect true), to reconnect with the new
//       credentials.
//   "update_subscriptions" (text: JSON array of {"name", "params"}): when the set differs from
//       the iteration's, CloseSyncStream (hide_disconnect true) so the next request carries it.
//   "stop" (NULL): the iteration ends; status disconnected.
//   "subscriptions" (text: {"subscribe": ...} or {"unsubscribe": ...}): records the change
//       (stream_subscriptions.h); answers [].
//   "line_binary": fails: binary lines are not part of the protocol.
// Events that need an iteration ("connection", lines, "completed_upload", "refreshed_token",
// "update_subscriptions") answer [] when none runs, except "line_text", which fails.
//
// Errors fail the calling statement with a message beginning "darireru_control: ".
#include <memory>

#include <sqlite3.h>

namespace dz::core {

class ConnectionState;

// Registers darireru_control on `db` with its own state machine over `state`. Returns SQLITE_OK or
// SQLite's error code.
int registerControlFunction(sqlite3* db, const std::shared_ptr<ConnectionState>& state);

}  // namespace dz::core
