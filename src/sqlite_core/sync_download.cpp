/*
 * Collects the operations of a download in memory and writes them to the database once the caller
 * applies them. checkpoint() or checkpointDiff() sets the target in current_, data() stages lines
 * for its buckets, and complete() checks that the stream has reached the target. holdBackReason()
 * tells whether local changes still stand in the way, and apply() writes either the buckets up to
 * one priority or the whole checkpoint. waiting_ marks a whole checkpoint that is complete but not
 * yet applied, applied_ one that is done; both refuse further data until the next checkpoint line.
 */
#include "sqlite_core/sync_download.h"

#include <algorithm>

#include "sqlite_core/connection_state.h"
#include "sqlite_core/core_error.h"
#include "sqlite_core/core_tables.h"
#include "sqlite_core/core_triggers_off.h"
#include "sqlite_core/downloaded_rows.h"
#include "sqlite_core/queueing_suspended.h"
#include "sqlite_core/schema_definition.h"
#include "sqlite_core/sql.h"

namespace dz::core {
namespace {

// A partial apply takes its own priority and all smaller numbers: with 1, buckets of priority 0
// and 1 apply and 2 does not. Without a priority every bucket applies.
bool applies(std::int32_t bucketPriority, std::optional<std::int32_t> priority) {
  return !priority || bucketPriority <= *priority;
}

}  // namespace

// Fills in where each bucket's progress starts. A bucket the previous checkpoint listed keeps both
// counters, say 10 at last and 4 since, even if its target count changed. Otherwise the count
// comes from ks_buckets, or is 0 for a bucket not stored there.
void SyncDownload::loadCounts(sqlite3* db, Checkpoint& checkpoint, const Checkpoint* previous) {
  Statement count(db, "SELECT count_at_last FROM ks_buckets WHERE name = ?");
  for (auto& [name, bucket] : checkpoint.buckets) {
    if (previous != nullptr) {
      if (const auto known = previous->buckets.find(name); known != previous->buckets.end()) {
        bucket.atLast = known->second.atLast;
        bucket.sinceLast = known->second.sinceLast;
        continue;
      }
    }
    count.reset();
    count.bindText(1, name);
    bucket.atLast = count.step() ? count.columnInt64(0) : 0;
  }
}

// The reference points into current_ and is stale once that is replaced. The dereference relies on
// invalidLine() not returning.
SyncDownload::Checkpoint& SyncDownload::requireCurrent(const char* kind) {
  if (!current_) invalidLine(std::string(kind) + " before any checkpoint");
  return *current_;
}

void SyncDownload::checkpoint(sqlite3* db, CheckpointLine line) {
  Checkpoint next{line.lastOpId, line.writeCheckpoint, {}};
  for (BucketCheckpoint& bucket : line.buckets) {
    next.buckets[bucket.name] = Bucket{bucket.priority, bucket.count, 0, 0};
  }
  // Has to run before current_ is replaced, as the old counters are read from it. Staged lines of
  // buckets still listed are kept too, so their operations need not arrive again.
  loadCounts(db, next, current_ ? &*current_ : nullptr);
  // Operations of buckets the new checkpoint no longer lists would only be removed again.
  std::erase_if(staged_, [&](const DataLine& s) { return !next.buckets.contains(s.bucket); });
  current_ = std::move(next);
  applied_ = false;
  waiting_ = false;
}

void SyncDownload::checkpointDiff(sqlite3* db, CheckpointDiffLine line) {
  // Works on a copy, so an exception before the final move leaves the current checkpoint as it
  // was.
  Checkpoint next = requireCurrent("\"checkpoint_diff\"");
  next.lastOpId = line.lastOpId;
  // A diff without a write checkpoint keeps the earlier one, whereas a full checkpoint line
  // replaces it even with none.
  if (line.writeCheckpoint) next.writeCheckpoint = line.writeCheckpoint;
  // Removal precedes the updates, so a name in both lists ends up listed.
  for (const std::string& name : line.removedBuckets) next.buckets.erase(name);
  Checkpoint updated;
  for (BucketCheckpoint& bucket : line.updatedBuckets) {
    updated.buckets[bucket.name] = Bucket{bucket.priority, bucket.count, 0, 0};
  }
  loadCounts(db, updated, &next);
  for (auto& [name, bucket] : updated.buckets) next.buckets[name] = bucket;
  // Keeps the rule that every staged line's bucket is listed in current_; apply() looks the bucket
  // up with at(), which would throw otherwise.
  std::erase_if(staged_, [&](const DataLine& s) { return !next.buckets.contains(s.bucket); });
  current_ = std::move(next);
  applied_ = false;
  waiting_ = false;
}

void SyncDownload::data(DataLine line) {
  Checkpoint& checkpoint = requireCurrent("\"data\"");
  if (applied_ || waiting_) invalidLine("\"data\" after the checkpoint's completion");
  const auto bucket = checkpoint.buckets.find(line.bucket);
  if (bucket == checkpoint.buckets.end()) {
    invalidLine("\"data\" for the bucket \"" + line.bucket + "\", which the checkpoint does not list");
  }
  // Counts before the move below empties the line. Lines read the fast way carry packed operations
  // and their number instead of a filled ops list.
  bucket->second.sinceLast += static_cast<std::int64_t>(line.readFast ? line.packedOps : line.ops.size());
  staged_.push_back(std::move(line));
}

void SyncDownload::complete(const CheckpointCompleteLine& line) {
  const Checkpoint& checkpoint = requireCurrent("\"checkpoint_complete\"");
  if (line.lastOpId != checkpoint.lastOpId) {
    invalidLine("\"checkpoint_complete\" for op id " + std::to_string(line.lastOpId) +
            ", but the current checkpoint ends at " + std::to_string(checkpoint.lastOpId));
  }
  if (applied_) invalidLine("\"checkpoint_complete\" for a checkpoint already applied");
  // Completion of a single priority leaves waiting_ unset, because data for the remaining buckets
  // may still follow.
  if (!line.priority) waiting_ = true;
}

std::optional<std::string> SyncDownload::holdBackReason(sqlite3* db) const {
  {
    // One queued entry is enough to hold back: a whole apply removes local rows the server did not
    // return, and these have not been sent yet.
    Statement pending(db, "SELECT 1 FROM ks_crud LIMIT 1");
    if (pending.step()) return "local changes wait for upload";
  }
  Statement local(db, "SELECT target_op, last_op FROM ks_buckets WHERE name = '$local'");
  if (!local.step()) return std::nullopt;
  const std::int64_t target = local.columnInt64(0);
  // Takes the higher of the stored position and the checkpoint's own. With target 7, last_op 5 and
  // write checkpoint 6, reached is 6 and the apply waits; a write checkpoint of 7 lets it through.
  const std::int64_t reached =
      std::max(local.columnInt64(1), current_ ? current_->writeCheckpoint.value_or(0) : 0);
  if (target > reached) {
    return "the last upload waits for write checkpoint " + std::to_string(target) +
           ", the checkpoint reflects " + std::to_string(reached);
  }
  return std::nullopt;
}

void SyncDownload::apply(sqlite3* db, ConnectionState& state, std::optional<std::int32_t> priority,
                         const std::vector<StreamRef>& streams, std::int64_t now) {
  if (!current_) throw CoreError("darireru_control: no checkpoint to apply");
  const Checkpoint& checkpoint = *current_;
  const std::optional<std::string> schemaJson = storedSchema(db);
  const SchemaDefinition none;
  const SchemaDefinition& schema = schemaJson ? state.parsedSchema(*schemaJson) : none;

  // All database changes happen inside the savepoint and the members change only after it, so an
  // exception in between leaves staged_ and the flags ready for another attempt.
  inSavepoint(db, "ks_apply_checkpoint", [&] {
    {
      // Destruction runs in reverse order, so rows finishes while the triggers are still off and
      // queueing is still suspended.
      QueueingSuspended suspended(state);
      CoreTriggersOff triggersOff(db);
      DownloadedRows rows(db, schema);
      for (const DataLine& staged : staged_) {
        const std::string& bucket = staged.bucket;
        if (!applies(checkpoint.buckets.at(bucket).priority, priority)) continue;
        if (staged.readFast) {
          forEachPackedOp(staged.packed, [&](const PackedOp& op) { rows.apply(bucket, op); });
        } else {
          for (const SyncOperation& op : staged.ops) rows.apply(bucket, op);
        }
      }
      if (!priority) {
        // The names are gathered first because deleting from ks_buckets while a query is still
        // reading it could skip or repeat rows.
        std::vector<std::string> gone;
        Statement held(db, "SELECT name FROM ks_buckets WHERE name != '$local'");
        while (held.step()) {
          std::string name = held.columnText(0);
          if (!checkpoint.buckets.contains(name)) gone.push_back(std::move(name));
        }
        Statement forget(db, "DELETE FROM ks_buckets WHERE name = ?");
        for (const std::string& name : gone) {
          rows.removeBucket(name);
          forget.reset();
          forget.bindText(1, name);
          forget.step();
        }
        // Every local write has been uploaded (the apply is held back until then); the rows
        // the server kept came back through the buckets above.
        rows.removeUnheldLocalRows();
      }
    }
    // The fifth parameter is 1 for a whole apply. With a stored count of 10 and a target of 25, a
    // partial apply leaves 10 and a whole one writes 25; a bucket first stored by a partial apply
    // starts at 0.
    Statement position(db,
                       "INSERT INTO ks_buckets(name, last_op, priority, count_at_last) "
                       "VALUES (?, ?, ?, ?) ON CONFLICT(name) DO UPDATE SET "
                       "last_op = excluded.last_op, priority = excluded.priority, "
                       "count_at_last = CASE WHEN ?5 THEN excluded.count_at_last "
                       "ELSE count_at_last END");
    for (const auto& [name, bucket] : checkpoint.buckets) {
      if (!applies(bucket.priority, priority)) continue;
      position.reset();
      position.bindText(1, name);
      position.bindInt64(2, checkpoint.lastOpId);
      position.bindInt64(3, bucket.priority);
      position.bindInt64(4, priority ? 0 : bucket.count);
      position.bindInt64(5, priority ? 0 : 1);
      position.step();
    }
    const std::int32_t completed = priority.value_or(kFullSyncPriority);
    // Smaller priorities are covered by this apply, so their records go: completing 2 drops 0 and
    // 1 but keeps 3.
    Statement older(db, "DELETE FROM ks_sync_status WHERE priority < ?");
    older.bindInt64(1, completed);
    older.step();
    Statement synced(db,
                     "INSERT OR REPLACE INTO ks_sync_status(priority, last_synced_at) VALUES (?, ?)");
    synced.bindInt64(1, completed);
    synced.bindInt64(2, now);
    synced.step();
    if (!priority) {
      // max() keeps the position from moving backwards when the checkpoint has no write checkpoint
      // and 0 is bound. holdBackReason() reads this value later.
      Statement local(db,
                      "UPDATE ks_buckets SET last_op = max(last_op, ?) WHERE name = '$local'");
      local.bindInt64(1, checkpoint.writeCheckpoint.value_or(0));
      local.step();
      markStreamsSynced(db, streams, now);
    }
  });

  if (priority) {
    // Only the lines just written are dropped; the others wait for a later apply. The counters
    // stay, since progress is measured against the whole checkpoint.
    std::erase_if(staged_, [&](const DataLine& s) {
      return applies(checkpoint.buckets.at(s.bucket).priority, priority);
    });
    return;
  }
  staged_.clear();
  // The finished target becomes the next starting point: after a count of 25, a new checkpoint
  // with 30 starts at 25 with 0 since, through loadCounts().
  for (auto& [name, bucket] : current_->buckets) {
    bucket.atLast = bucket.count;
    bucket.sinceLast = 0;
  }
  applied_ = true;
  waiting_ = false;
}

// Gives JSON null when no checkpoint is in progress. One that lists no buckets still yields an
// empty object, as object() is created explicitly.
nlohmann::ordered_json SyncDownload::progress() const {
  if (!current_ || applied_) return nullptr;
  nlohmann::ordered_json buckets = nlohmann::ordered_json::object();
  for (const auto& [name, bucket] : current_->buckets) {
    buckets[name] = {{"priority", bucket.priority},
                     {"at_last", bucket.atLast},
                     {"since_last", bucket.sinceLast},
                     {"target_count", bucket.count}};
  }
  return {{"buckets", std::move(buckets)}};
}

}  // namespace dz::core
