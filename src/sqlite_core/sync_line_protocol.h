#pragma once
// The sync line protocol: what the sync service sends on POST /sync/stream, and the request body
// the core asks the engine to send there. The core reads every received line through
// darireru_control('line_text', line) (sync_control.h); the service writes them.
//
// ---------------------------------------------------------------------------------------------
// Transport
// ---------------------------------------------------------------------------------------------
// The response is `200 application/x-ndjson`: one JSON object per line, lines ended by LF (CR LF
// is fine). A line that is empty or only white space is ignored. Every other line is a JSON
// object with exactly one key, the line's kind, whose value is an object (or, for
// "token_expires_in", a number). A line that is not such an object, or whose content breaks the
// rules below, or that nests objects and arrays deeper than 64 levels (the line's own object
// counting as one), is malformed: the darireru_control call fails with an SQL error whose message
// begins "darireru_control: invalid sync line: " and says what is wrong, and neither the
// database nor the core's sync state changes. A line whose one key is not a kind listed here is
// ignored with a WARNING log line, so a newer service may add kinds.
//
// ---------------------------------------------------------------------------------------------
// Values used by several kinds
// ---------------------------------------------------------------------------------------------
// Op ids:      the service numbers every operation with one sequence over all buckets, strictly
//              growing. Written as JSON strings holding a decimal integer 0 ... 2^63 - 1
//              ("120"); the core also accepts a JSON integer. "last_op_id" of a checkpoint is the
//              largest op id it covers.
// Write checkpoints: likewise a decimal string ("7"); the same number space as the
//              write checkpoint the engine fetches from GET /write-checkpoint2.json and stores as
//              the '$local' target.
// Bucket names: non-empty texts; names beginning with "$" are the client's own and are refused.
// Priorities:  JSON integers 0 ... 2147483646, a lower number being a higher priority; 3 when
//              absent. (2147483647 is the client's code for a complete sync.)
// Counts:      JSON integers >= 0: the number of operations a bucket holds at the checkpoint;
//              used only for download progress.
//
// ---------------------------------------------------------------------------------------------
// Line kinds
// ---------------------------------------------------------------------------------------------
// checkpoint: starts a new checkpoint, the full list of the client's buckets.
//   {"checkpoint": {"last_op_id": "120", "write_checkpoint": "7",
//                   "buckets": [{"bucket": "global", "priority": 3, "count": 118},
//                               {"bucket": "rep_orders", "priority": 1, "count": 2}]}}
//   "last_op_id" (required), "write_checkpoint" (optional: the largest write checkpoint of this
//   client that the checkpoint's data already reflects), "buckets" (required; each with "bucket"
//   (required), "priority", "count" (optional, default 0); names unique). When it is applied,
//   every bucket the client holds that the list does not name is removed, with its rows.
//   Data of an earlier checkpoint of the same stream that was received but not yet applied is
//   kept and applied together with this one.
//
// checkpoint_diff: changes the current checkpoint (the last "checkpoint" or "checkpoint_diff" of
//   this stream; malformed without one) and makes it the new current checkpoint.
//   {"checkpoint_diff": {"last_op_id": "130", "write_checkpoint": "8",
//                        "updated_buckets": [{"bucket": "rep_orders", "priority": 1,
//                                             "count": 5}],
//                        "removed_buckets": ["old_route"]}}
//   "last_op_id" (required), "write_checkpoint" (optional; when absent the previous one holds),
//   "updated_buckets" (buckets added or changed, entries as in "checkpoint"), "removed_buckets"
//   (names); both lists optional, default [].
//
// data: operations of one bucket, in op id order. Only between a checkpoint and its completion;
//   the bucket must be one of the current checkpoint.
//   {"data": {"bucket": "global",
//             "ops": [{"op_id": "101", "op": "PUT", "type": "commerce_products", "id": "p-1",
//                      "data": {"name": "ماء ٥٠٠ مل", "price": 12.5, "active": true}},
//                     {"op_id": "102", "op": "REMOVE", "type": "commerce_products",
//                      "id": "p-2"}]}}
//   Each op: "op_id" (required), "op" ("PUT" or "REMOVE"), "type" (the synced table's name as the
//   schema declares it), "id" (the row's id, a text), and for PUT "data" (required): a JSON
//   object of column name to value. Values: text, number, true/false (stored as 1/0), null;
//   a nested array or object is stored as its JSON text. A number too large for a double
//   (1e400, -1e400) is taken as the text it is written as, as if it had come as a string. Keys
//   that are no declared column of the table, and "id", are ignored; declared columns missing
//   from "data" become NULL (a PUT is the row's whole state). The service may send any number
//   of ops per line (a few hundred per line is a good size) and any number of data lines per
//   checkpoint.
//
// checkpoint_complete: the service has sent all data of the current checkpoint. The core
//   applies it (see "Applying" below).
//   {"checkpoint_complete": {"last_op_id": "120"}}
//   With "priority": all data of the buckets of that priority and higher (priority codes <= the
//   given one) has been sent; the core may apply just those buckets early, and the full
//   completion follows later with no "priority".
//   {"checkpoint_complete": {"last_op_id": "120", "priority": 1}}
//   "last_op_id" must equal the current checkpoint's.
//
// token_expires_in: the seconds of validity left to the stream's token; also the keepalive.
//   {"token_expires_in": 3540}
//   The service sends one as the first line and again at least every 20 seconds, however busy
//   the stream is (between other lines): it is the token's notice, which a stream that is never
//   idle must still carry in time, and the keepalive that keeps the client's read time-out (60 s
//   of silence) from firing.
//   At 30 seconds or less the core asks the engine, once per stream, to fetch fresh credentials
//   in the background (the stream is then reopened with them); at 0 or less it drops the
//   credentials and closes the stream.
//
// ---------------------------------------------------------------------------------------------
// Applying a checkpoint (the client's side, for the service's understanding)
// ---------------------------------------------------------------------------------------------
// A completed checkpoint is applied only when the upload queue is empty and the '$local' target
// is not ahead of the checkpoint's write checkpoint (else it waits for the next finished
// upload); then, in one transaction, PUTs and REMOVEs are written to the tables in the order
// received, and every applied bucket's position becomes the checkpoint's "last_op_id". A row
// stays while at least one bucket holds it: REMOVE (or the removal of a bucket) deletes the row
// only when no other bucket still holds it. Data received on a stream that ends before its
// checkpoint is applied is discarded; the next request asks again from the applied positions.
//
// ---------------------------------------------------------------------------------------------
// The request body (the "request" of the EstablishSyncStream instruction; the engine POSTs it
// unchanged as the body of /sync/stream)
// ---------------------------------------------------------------------------------------------
//   {"client_id": "5f0c6f9e-2b1d-4c4e-9a51-0d6f3c2b9e11",
//    "buckets": [{"name": "global", "after": "120"}, {"name": "rep_orders", "after": "120"}],
//    "parameters": {"route": "north"},
//    "app_metadata": {"app_version": "1.4.0"},
//    "streams": {"include_defaults": true,
//                "subscriptions": [{"stream": "day_orders", "parameters": {"day": "2026-12-12"},
//                                   "override_priority": 1}]}}
//   "client_id":  the database's client id (darireru_client_id()).
//   "buckets":    every bucket the client holds, with "after": the last op id applied for it
//                 (a decimal string). The service sends each bucket's operations with op ids
//                 greater than "after"; a bucket not listed is new to the client (send it all).
//                 [] for a new client.
//   "parameters": the sync parameters of the connection, unchanged (an object, {} when none).
//   "app_metadata": the application's metadata, unchanged (object of texts, {} when none).
//   "streams":    "include_defaults" (bool): whether the service's default streams are wanted;
//                 "subscriptions": one entry per named stream the client wants: the streams the
//                 application holds open and those it subscribed to whose time-to-live has not
//                 run out; "stream" (the name), "parameters" (object, or null when the stream
//                 has none), "override_priority" (integer, or null).
//   Keys always present, in this order.
//
// ---------------------------------------------------------------------------------------------
// Changes to this protocol (dated)
// ---------------------------------------------------------------------------------------------
// 2026-12-12: token_expires_in comes at least every 20 seconds whatever else the stream carries;
//             before, only after 20 seconds of silence, so on a busy stream the token ran out
//             without the early refresh. A line nested deeper than 64 levels of objects and
//             arrays is malformed.
// 2026-12-17: a number too large for a double (1e400) no longer makes its line malformed: it is
//             read as the text it is written as, so a row holding one lands with that text.
