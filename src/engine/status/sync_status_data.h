#pragma once
// SyncStatusData: the read interface of the sync status. Implemented by one immutable snapshot
// (SyncStatusDataImpl) and by the live, shared status of a database (SharedSyncStatus), whose
// every read answers from its snapshot of that moment.
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "engine/status/bucket_priority.h"
#include "engine/status/core_sync_status.h"
#include "engine/status/download_progress.h"
#include "engine/status/sync_stream_status.h"

namespace dz::engine {

// The outcomes of sync a status has recorded, counted: every completed sync, failed download
// iteration and failed upload adds one to `count`, and each error that stands keeps the count it
// was recorded at. A reader that notes `count` at one moment can later tell what came after it:
// an outcome if `count` has grown since, and, of the errors standing then, those recorded after
// the noted count (a greater number) from those recorded before it. The count never goes back;
// clearing an error, or the whole status, takes its number away but not the count.
struct SyncOutcomes {
  std::uint64_t count = 0;
  std::uint64_t downloadErrorAt = 0;  // 0 while no download error stands
  std::uint64_t uploadErrorAt = 0;    // 0 while no upload error stands

  friend bool operator==(const SyncOutcomes&, const SyncOutcomes&) = default;
};

class SyncStatusData {
 public:
  virtual ~SyncStatusData() = default;

  // The sync stream is open.
  virtual bool connected() const = 0;
  // The sync stream is being opened.
  virtual bool connecting() const = 0;
  // The core reports a running download.
  virtual bool downloading() const = 0;
  // Progress of the running download; null when none runs.
  virtual std::shared_ptr<const SyncDownloadProgress> downloadProgress() const = 0;
  // Queued local writes are being uploaded.
  virtual bool uploading() const = 0;
  // Time of the last complete sync: the time of the first priority entry whose priority is
  // BucketPriority::fullSyncPriority (which may itself have none); absent without such an entry.
  // The entry's own has_synced is not consulted.
  virtual std::optional<std::chrono::sys_seconds> lastSyncedAt() const = 0;
  // lastSyncedAt() is present.
  virtual bool hasSynced() const = 0;
  // The error the last upload failed with, or null. Handed out, never rethrown.
  virtual std::exception_ptr uploadError() const = 0;
  // The error the last download iteration failed with, or null. Handed out, never rethrown.
  virtual std::exception_ptr downloadError() const = 0;
  // The download error if there is one, else the upload error, else null.
  virtual std::exception_ptr anyError() const = 0;
  // The outcomes recorded so far, read together with the errors they number.
  virtual SyncOutcomes syncOutcomes() const = 0;
  // The core's per-priority entries, unchanged and in its order.
  virtual std::vector<PriorityStatusEntry> priorityStatusEntries() const = 0;
  // The first entry whose priority code is at least `priority`'s code (a sync of that priority
  // or a lower one includes its data); without one, an entry of `priority` carrying
  // lastSyncedAt() and hasSynced() of the whole status.
  virtual PriorityStatusEntry statusForPriority(BucketPriority priority) const = 0;
  // The core's streams in its order; their progress is removed while no download runs.
  virtual std::vector<SyncStreamStatus> syncStreams() const = 0;
  // The first of syncStreams() that describes the same stream as `stream`
  // (SyncStreamDescription::describesSameStream), or absent.
  virtual std::optional<SyncStreamStatus> forStream(const SyncStreamDescription& stream) const = 0;

 protected:
  SyncStatusData() = default;
  SyncStatusData(const SyncStatusData&) = default;
  SyncStatusData& operator=(const SyncStatusData&) = default;
};

}  // namespace dz::engine
