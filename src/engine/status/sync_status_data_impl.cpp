/*
 * Derives a status snapshot from a mutable status and answers queries from the copy. The
 * constructor builds the download progress once, so later reads share one object. Its presence
 * also decides whether the stream queries reveal per-stream counters.
 */
#include "engine/status/sync_status_data_impl.h"

namespace dz::engine {

SyncStatusDataImpl::SyncStatusDataImpl(const MutableSyncStatus& status)
    : core_(status.core),
      uploading_(status.uploading),
      internalDownloadError_(status.internalDownloadError),
      internalUploadError_(status.internalUploadError),
      outcomes_(status.outcomes) {
  if (core_.downloading) {
    downloadProgress_ = std::make_shared<const IndexedCoreDownloadProgress>(*core_.downloading);
  }
}

std::optional<std::chrono::sys_seconds> SyncStatusDataImpl::lastSyncedAt() const {
  for (const PriorityStatusEntry& entry : core_.priorityStatus) {
    if (entry.priority == BucketPriority::fullSyncPriority) return entry.lastSyncedAt;
  }
  return std::nullopt;
}

std::exception_ptr SyncStatusDataImpl::anyError() const {
  return internalDownloadError_ ? internalDownloadError_ : internalUploadError_;
}

PriorityStatusEntry SyncStatusDataImpl::statusForPriority(BucketPriority priority) const {
  for (const PriorityStatusEntry& entry : core_.priorityStatus) {
    // Takes the first match in stored order, not the closest code, so the result depends on how
    // the core sorted its entries.
    if (entry.priority.priorityCode >= priority.priorityCode) return entry;
  }
  const auto lastSynced = lastSyncedAt();
  return PriorityStatusEntry{priority, lastSynced, lastSynced.has_value()};
}

std::vector<SyncStreamStatus> SyncStatusDataImpl::syncStreams() const {
  std::vector<SyncStreamStatus> streams = core_.streams;
  // Clears the counters in the returned copy; core_ keeps them.
  if (!downloadProgress_) {
    for (SyncStreamStatus& stream : streams) stream.progress.reset();
  }
  return streams;
}

std::optional<SyncStreamStatus> SyncStatusDataImpl::forStream(
    const SyncStreamDescription& stream) const {
  // Walks core_.streams directly so that just the match is copied; the progress rule below must
  // stay the same as in syncStreams().
  for (const SyncStreamStatus& candidate : core_.streams) {
    if (candidate.subscription.describesSameStream(stream)) {
      SyncStreamStatus found = candidate;
      if (!downloadProgress_) found.progress.reset();
      return found;
    }
  }
  return std::nullopt;
}

}  // namespace dz::engine
