/*
 * Runs the sync protocol as a state machine behind the SQL function darireru_control(operation,
 * payload). Each successful call returns a JSON array of instructions for the engine, which does
 * the network work and reports back through further calls. "start" builds the request and opens an
 * iteration, sync lines then feed its download, and complete checkpoints are applied to the
 * database unless they are held back. Stop, the end of the connection, an expired token or changed
 * streams drop the iteration, and a new "start" is needed to go on.
 */
#include "sqlite_core/sync_control.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "sqlite_core/connection_state.h"
#include "sqlite_core/core_error.h"
#include "sqlite_core/core_tables.h"
#include "sqlite_core/fast_line_reader.h"
#include "sqlite_core/sql.h"
#include "sqlite_core/stream_subscriptions.h"
#include "sqlite_core/sync_download.h"
#include "sqlite_core/sync_lines.h"
#include "sqlite_core/sync_status_json.h"

namespace dz::core {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Below this many seconds of token validity the engine is asked to fetch credentials ahead.
constexpr double kTokenRefreshSeconds = 30;

// Like the helpers below, this builds one instruction: an object whose single key names it and
// whose value holds its arguments.
ordered_json logLine(std::string_view severity, std::string line) {
  return {{"LogLine", {{"severity", severity}, {"line", std::move(line)}}}};
}

ordered_json updateStatus(ordered_json status) {
  return {{"UpdateSyncStatus", {{"status", std::move(status)}}}};
}

ordered_json closeStream(bool hideDisconnect) {
  return {{"CloseSyncStream", {{"hide_disconnect", hideDisconnect}}}};
}

ordered_json fetchCredentials(bool didExpire) {
  return {{"FetchCredentials", {{"did_expire", didExpire}}}};
}

// object() makes the arguments an empty object, {}.
ordered_json didCompleteSync() { return {{"DidCompleteSync", ordered_json::object()}}; }

[[noreturn]] void fail(const std::string& message) {
  throw CoreError("darireru_control: " + message);
}

// The text of a payload. `utf8Database` says the connection keeps text as UTF-8 (every file the
// engine makes does): then the bytes are taken as SQLite holds them. Asking for them as text
// would first copy the whole payload, a sync line of up to megabytes, to append a terminator.
std::string_view textPayload(sqlite3_value* value, std::string_view op, bool utf8Database) {
  if (sqlite3_value_type(value) != SQLITE_TEXT) fail("\"" + std::string(op) + "\" needs a text payload");
  // The blob pointer has no terminating zero, so the result must be used with its length. It
  // points into SQLite's value and is valid only during the current call.
  const auto* text = reinterpret_cast<const char*>(utf8Database ? sqlite3_value_blob(value)
                                                                : sqlite3_value_text(value));
  // Asked for after the pointer: in a UTF-16 database, the text call above converts the value, and
  // the size must be that of the UTF-8 form.
  return {text, static_cast<std::size_t>(sqlite3_value_bytes(value))};
}

// Fails only for text that is not JSON. A plain number or string passes, so callers check the
// shape themselves.
json parseObjectOrArray(std::string_view text, std::string_view what) {
  json value = json::parse(text.begin(), text.end(), nullptr, false);
  if (value.is_discarded()) fail("invalid " + std::string(what) + ": not JSON");
  return value;
}

// The stream keys of a JSON array, sorted so that equal sets compare equal.
std::vector<StreamRef> streamKeys(const json& list, std::string_view what) {
  if (!list.is_array()) fail("invalid " + std::string(what) + ": expected an array of stream keys");
  std::vector<StreamRef> keys;
  for (const json& key : list) {
    StreamRef stream = parseStreamKey(key, what);
    // Repeated keys are dropped, so a list that names a stream twice equals one that names it
    // once.
    if (std::find(keys.begin(), keys.end(), stream) == keys.end()) keys.push_back(std::move(stream));
  }
  std::sort(keys.begin(), keys.end(), [](const StreamRef& a, const StreamRef& b) {
    return std::pair(a.name, a.parametersKey()) < std::pair(b.name, b.parametersKey());
  });
  return keys;
}

// The state between one "start" and the event that ends it. Dropping it also discards the download
// progress, so no part of it carries over to the next iteration.
struct Iteration {
  bool connected = false;
  // Set once credentials were asked for ahead of expiry, so repeated token lines do not ask again.
  bool credentialsRequested = false;
  std::vector<StreamRef> activeStreams;     // as the engine holds them open, sorted
  std::vector<StreamRef> requestedStreams;  // every stream the request asks for
  SyncDownload download;
};

class SyncControl {
 public:
  explicit SyncControl(std::shared_ptr<ConnectionState> state) : state_(std::move(state)) {}

  // Maps an operation to its handler. The payload is read only by operations that need one, so the
  // others accept any second argument.
  ordered_json handle(std::string_view op, sqlite3_value* payload) {
    if (op == "start") return start(textPayload(payload, op, utf8Database()));
    if (op == "line_text") return line(textPayload(payload, op, utf8Database()));
    if (op == "line_binary") fail("binary sync lines are not supported; the stream sends text lines");
    if (op == "connection") return connection(textPayload(payload, op, utf8Database()));
    // A finished upload may remove the reason a checkpoint was held back, so the waiting one is
    // tried again. The check comes first because applyWaiting() uses the iteration without testing
    // it.
    if (op == "completed_upload") return iteration_ ? applyWaiting() : ordered_json::array();
    if (op == "refreshed_token") return closeIteration(true);
    if (op == "update_subscriptions") return updateSubscriptions(textPayload(payload, op, utf8Database()));
    if (op == "stop") {
      // Dropped before status() is built, so the answer reports neither connected nor connecting.
      iteration_.reset();
      return ordered_json::array({updateStatus(status())});
    }
    if (op == "subscriptions") {
      // Changes only the stored rows; a running iteration keeps the streams it asked for, and the
      // next "start" reads the new ones.
      changeSubscription(db(), textPayload(payload, op, utf8Database()), secondsSinceEpoch());
      return ordered_json::array();
    }
    fail("unknown operation \"" + std::string(op) + "\"");
  }

 private:
  sqlite3* db() const { return state_->db(); }

  // Asked once and remembered, since the encoding of a database is fixed when it is created and
  // this runs for every text payload.
  bool utf8Database() {
    if (!utf8Database_) {
      Statement encoding(db(), "PRAGMA encoding");
      utf8Database_ = encoding.step() && encoding.columnText(0) == "UTF-8";
    }
    return *utf8Database_;
  }

  ordered_json status() {
    const StoredSyncStatus& stored = storedStatus_.read(db(), secondsSinceEpoch());
    if (!iteration_) return syncStatusJson(stored, false, false, nullptr, {});
    const ordered_json progress = iteration_->download.progress();
    // An iteration that is not yet connected counts as connecting, so exactly one of the two flags
    // is true while it runs. Without an iteration both are false.
    return syncStatusJson(stored, iteration_->connected, !iteration_->connected,
                          progress.is_null() ? nullptr : &progress, iteration_->requestedStreams);
  }

  // Checks the options and builds the whole request before touching iteration_. If anything throws
  // on the way, a running iteration stays as it was.
  ordered_json start(std::string_view payload) {
    const json options = parseObjectOrArray(payload, "start payload");
    if (!options.is_object()) fail("invalid start payload: expected an object");
    // An explicit null counts as absent and gives the fallback.
    const auto member = [&](const char* key, json fallback) {
      const auto found = options.find(key);
      return found == options.end() || found->is_null() ? fallback : *found;
    };
    const json parameters = member("parameters", json::object());
    const json appMetadata = member("app_metadata", json::object());
    const json includeDefaults = member("include_defaults", true);
    if (!parameters.is_object() || !appMetadata.is_object() || !includeDefaults.is_boolean()) {
      fail("invalid start payload: \"parameters\" and \"app_metadata\" must be objects, "
           "\"include_defaults\" a bool");
    }
    Iteration next;
    next.activeStreams = streamKeys(member("active_streams", json::array()), "start payload");

    const std::int64_t now = secondsSinceEpoch();
    ordered_json subscriptions = ordered_json::array();
    // Adds a stream unless it is already requested, so the first mention decides the priority.
    const auto request = [&](const StreamRef& stream, std::optional<std::int32_t> priority) {
      if (std::find(next.requestedStreams.begin(), next.requestedStreams.end(), stream) !=
          next.requestedStreams.end()) {
        return;
      }
      next.requestedStreams.push_back(stream);
      subscriptions.push_back({{"stream", stream.name},
                               {"parameters", stream.parameters},
                               {"override_priority", priority ? ordered_json(*priority) : nullptr}});
    };
    // Subscriptions go before the active streams. If a stream is subscribed with priority 1 and
    // also active, the request holds it once with priority 1; in the other order the priority
    // would be lost.
    for (const StreamSubscription& subscription : liveSubscriptions(db(), now)) {
      request(subscription.stream, subscription.priority);
    }
    for (const StreamRef& stream : next.activeStreams) request(stream, std::nullopt);

    ordered_json buckets = ordered_json::array();
    // Tells the server how far each bucket has been downloaded. The position goes out as decimal
    // text, so last_op 42 is sent as "42". The '$local' row is not sent.
    Statement held(db(), "SELECT name, last_op FROM ks_buckets WHERE name != '$local' ORDER BY name");
    while (held.step()) {
      buckets.push_back({{"name", held.columnText(0)}, {"after", std::to_string(held.columnInt64(1))}});
    }
    ordered_json body = {{"client_id", clientId(db())},
                         {"buckets", std::move(buckets)},
                         {"parameters", parameters},
                         {"app_metadata", appMetadata},
                         {"streams",
                          {{"include_defaults", includeDefaults},
                           {"subscriptions", std::move(subscriptions)}}}};

    // Replaces any earlier iteration. It must happen before status(), which then reports
    // connecting and the new requested streams.
    iteration_ = std::move(next);
    return ordered_json::array(
        {updateStatus(status()), {{"EstablishSyncStream", {{"request", std::move(body)}}}}});
  }

  ordered_json connection(std::string_view event) {
    // Checked before the iteration, so an unknown event fails even when nothing runs.
    if (event != "established" && event != "end") {
      fail("unknown connection event \"" + std::string(event) + "\" (expected established or end)");
    }
    if (!iteration_) return ordered_json::array();
    if (event == "established") {
      iteration_->connected = true;
      return ordered_json::array({updateStatus(status())});
    }
    // The iteration goes first, so the status sent with the close instruction already shows the
    // disconnected state.
    iteration_.reset();
    return ordered_json::array({updateStatus(status()), closeStream(false)});
  }

  // Returns no status update, only the close instruction. Without an iteration there is nothing to
  // close and the answer is empty.
  ordered_json closeIteration(bool hideDisconnect) {
    if (!iteration_) return ordered_json::array();
    iteration_.reset();
    return ordered_json::array({closeStream(hideDisconnect)});
  }

  ordered_json updateSubscriptions(std::string_view payload) {
    const std::vector<StreamRef> streams =
        streamKeys(parseObjectOrArray(payload, "update_subscriptions payload"),
                   "update_subscriptions payload");
    // Both lists come from streamKeys(), sorted and without duplicates, so the order in which the
    // engine names its streams does not matter. A real difference closes the stream, because the
    // streams are fixed in the request that "start" sent.
    if (!iteration_ || streams == iteration_->activeStreams) return ordered_json::array();
    return closeIteration(true);
  }

  ordered_json line(std::string_view text) {
    // A failure and not an empty answer: ignoring the line would silently lose downloaded data.
    if (!iteration_) fail("a sync line arrived while no sync iteration runs (send \"start\" first)");
    SyncLine parsed = parseSyncLine(text, lineReader_);
    SyncDownload& download = iteration_->download;
    if (auto* checkpoint = std::get_if<CheckpointLine>(&parsed)) {
      download.checkpoint(db(), std::move(*checkpoint));
      return ordered_json::array({updateStatus(status())});
    }
    if (auto* diff = std::get_if<CheckpointDiffLine>(&parsed)) {
      download.checkpointDiff(db(), std::move(*diff));
      return ordered_json::array({updateStatus(status())});
    }
    if (auto* data = std::get_if<DataLine>(&parsed)) {
      download.data(std::move(*data));
      return ordered_json::array({updateStatus(status())});
    }
    if (auto* complete = std::get_if<CheckpointCompleteLine>(&parsed)) {
      // The download learns of the completion before anything is applied. A line with a priority
      // completes only the data up to that priority; one without completes the whole checkpoint.
      download.complete(*complete);
      if (!complete->priority) return applyWaiting();
      return applyPriority(*complete->priority);
    }
    if (auto* token = std::get_if<TokenExpiresLine>(&parsed)) return tokenExpiry(token->seconds);
    // Reported in the log and skipped, so a line kind this code does not know does not end the
    // sync.
    if (auto* unknown = std::get_if<UnknownLine>(&parsed)) {
      return ordered_json::array(
          {logLine("WARNING", "Ignoring a sync line of unknown kind \"" + unknown->kind + "\"")});
    }
    return ordered_json::array();  // a blank line
  }

  // Needs a running iteration. Reached from a complete line and again from "completed_upload", so
  // it must do nothing when no checkpoint waits.
  ordered_json applyWaiting() {
    SyncDownload& download = iteration_->download;
    if (!download.waiting()) return ordered_json::array();
    const std::string checkpoint = std::to_string(download.lastOpId());
    // Nothing is applied or discarded here. The checkpoint stays with the download, and
    // "completed_upload" tries it again.
    if (const auto reason = download.holdBackReason(db())) {
      return ordered_json::array(
          {logLine("DEBUG", "Checkpoint " + checkpoint + " held back: " + *reason)});
    }
    // No priority means the whole checkpoint. Its number was read before this call, and status()
    // comes after it, so the log names the applied checkpoint and the status shows the result.
    download.apply(db(), *state_, std::nullopt, iteration_->requestedStreams, secondsSinceEpoch());
    return ordered_json::array({logLine("DEBUG", "Applied checkpoint " + checkpoint),
                                updateStatus(status()), didCompleteSync()});
  }

  // Applies part of a checkpoint and therefore sends no DidCompleteSync. When held back, it is not
  // retried by itself: "completed_upload" goes through applyWaiting(), which handles whole
  // checkpoints only.
  ordered_json applyPriority(std::int32_t priority) {
    SyncDownload& download = iteration_->download;
    const std::string what =
        "Checkpoint " + std::to_string(download.lastOpId()) + " up to priority " + std::to_string(priority);
    if (const auto reason = download.holdBackReason(db())) {
      return ordered_json::array({logLine("DEBUG", what + " held back: " + *reason)});
    }
    download.apply(db(), *state_, priority, iteration_->requestedStreams, secondsSinceEpoch());
    return ordered_json::array({logLine("DEBUG", "Applied " + what), updateStatus(status())});
  }

  // With 45 seconds left nothing happens; at 30 or less credentials are requested once per
  // iteration; at 0 or below the iteration is dropped and the stream closed. For example, lines
  // with 30, 20 and 0 give a request, nothing, then a request marked expired together with the
  // close.
  ordered_json tokenExpiry(double seconds) {
    if (seconds <= 0) {
      iteration_.reset();
      return ordered_json::array({fetchCredentials(true), closeStream(false)});
    }
    if (seconds <= kTokenRefreshSeconds && !iteration_->credentialsRequested) {
      iteration_->credentialsRequested = true;
      return ordered_json::array({fetchCredentials(false)});
    }
    return ordered_json::array();
  }

  std::shared_ptr<ConnectionState> state_;
  // Empty until the first text payload needs it.
  std::optional<bool> utf8Database_;
  std::optional<Iteration> iteration_;
  // Kept across lines and handed to the parser for each one.
  FastLineReader lineReader_;
  StoredSyncStatusCache storedStatus_;
};

// Called by SQLite when the function is removed or the connection closes; the unique_ptr deletes
// the state machine on leaving.
void releaseControl(void* control) { std::unique_ptr<SyncControl> owned(static_cast<SyncControl*>(control)); }

// SQLite calls this through C code, which no exception may cross, so everything is caught here and
// turned into an SQL error. That includes dump(), which throws for text that is not valid UTF-8.
void control(sqlite3_context* context, int, sqlite3_value** args) {
  try {
    auto& machine = *static_cast<SyncControl*>(sqlite3_user_data(context));
    if (sqlite3_value_type(args[0]) != SQLITE_TEXT) fail("the operation must be a text");
    const std::string_view op(reinterpret_cast<const char*>(sqlite3_value_text(args[0])),
                              static_cast<std::size_t>(sqlite3_value_bytes(args[0])));
    const std::string answer = machine.handle(op, args[1]).dump();
    // SQLITE_TRANSIENT makes SQLite copy the answer, which is destroyed when this function
    // returns.
    sqlite3_result_text64(context, answer.data(), answer.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } catch (...) {
    reportCurrentException(context);
  }
}

}  // namespace

int registerControlFunction(sqlite3* db, const std::shared_ptr<ConnectionState>& state) {
  auto machine = std::make_unique<SyncControl>(state);
  // SQLite owns the state machine from here on, also when the registration fails.
  return sqlite3_create_function_v2(db, "darireru_control", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY,
                                    machine.release(), &control, nullptr, nullptr, &releaseControl);
}

}  // namespace dz::core
