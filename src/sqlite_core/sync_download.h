#pragma once
// SyncDownload: the download of one sync stream: its current checkpoint, the operations received
// for it and not yet applied, and their application to the database.
//
// Received operations are held in memory until their checkpoint is applied. A stream that ends
// first loses them: the buckets' positions in ks_buckets only move when a checkpoint is applied,
// so the next request asks for the same operations again.
//
// Every line handler checks the line against the current state before it changes anything, and
// throws CoreError (sync_lines.h's message) when the line does not fit, leaving the state as it
// was. apply() changes the database in one savepoint and the memory state only once that
// savepoint is released.
//
// Not thread-safe; owned by one connection's control state.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "sqlite_core/fast_line_reader.h"
#include "sqlite_core/stream_subscriptions.h"
#include "sqlite_core/sync_lines.h"

namespace dz::core {

class ConnectionState;

class SyncDownload {
 public:
  void checkpoint(sqlite3* db, CheckpointLine line);
  void checkpointDiff(sqlite3* db, CheckpointDiffLine line);
  void data(DataLine line);
  // Checks the completion against the current checkpoint. A full completion marks the checkpoint
  // as waiting to be applied.
  void complete(const CheckpointCompleteLine& line);

  // Why the current checkpoint may not be applied now (an upload is pending, or the '$local'
  // target is ahead of the checkpoint's write checkpoint), or nothing when it may.
  std::optional<std::string> holdBackReason(sqlite3* db) const;

  // Applies the current checkpoint: all of it (no priority) or the buckets of `priority` and
  // higher. Writes the rows, the buckets' positions and counts, the completed sync of that
  // priority at `now`, and, for a whole checkpoint, the last sync time of `streams`.
  void apply(sqlite3* db, ConnectionState& state, std::optional<std::int32_t> priority,
             const std::vector<StreamRef>& streams, std::int64_t now);

  // A whole checkpoint has completed and waits to be applied.
  bool waiting() const { return waiting_; }
  std::int64_t lastOpId() const { return current_ ? current_->lastOpId : 0; }
  // The "downloading" object of the status while a checkpoint is being received or waits, else
  // null.
  nlohmann::ordered_json progress() const;

 private:
  struct Bucket {
    std::int32_t priority = kDefaultPriority;
    std::int64_t count = 0;
    std::int64_t atLast = 0;     // the bucket's count at the last applied checkpoint
    std::int64_t sinceLast = 0;  // operations received since
  };
  struct Checkpoint {
    std::int64_t lastOpId = 0;
    std::optional<std::int64_t> writeCheckpoint;
    std::map<std::string, Bucket> buckets;
  };

  // Fills in atLast from ks_buckets for buckets new to this state.
  static void loadCounts(sqlite3* db, Checkpoint& checkpoint, const Checkpoint* previous);
  Checkpoint& requireCurrent(const char* kind);

  std::optional<Checkpoint> current_;
  bool applied_ = false;
  bool waiting_ = false;
  // The data lines received for the current checkpoint, in order; each holds one bucket's ops.
  // A line the fast reader read keeps its ops packed (a fraction of the memory the ops take as
  // values), and they are written from there.
  std::vector<DataLine> staged_;
};

}  // namespace dz::core
