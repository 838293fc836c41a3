#pragma once
// One sync status snapshot, and the mutable status the engine's loops change.
//
// A SyncStatusDataImpl is an immutable value: it is derived from a MutableSyncStatus by copying
// its fields and computing the download progress when the core reports a download. Safe to
// copy and to read from any thread.
#include <exception>
#include <memory>

#include "engine/status/core_sync_status.h"
#include "engine/status/download_progress.h"
#include "engine/status/sync_status_data.h"

namespace dz::engine {

// The status as the engine changes it. A default-made value is the empty status.
struct MutableSyncStatus {
  CoreDownloadSyncStatus core;
  bool uploading = false;
  std::exception_ptr internalDownloadError;
  std::exception_ptr internalUploadError;
  // Kept in step with the two errors by every change (see SharedSyncStatus).
  SyncOutcomes outcomes;
};

class SyncStatusDataImpl final : public SyncStatusData {
 public:
  // The empty status: not connected, nothing synced, no download, no streams, no errors.
  SyncStatusDataImpl() = default;
  // Derives a snapshot from `status`.
  explicit SyncStatusDataImpl(const MutableSyncStatus& status);

  SyncStatusDataImpl(const SyncStatusDataImpl&) = default;
  SyncStatusDataImpl& operator=(const SyncStatusDataImpl&) = default;

  const CoreDownloadSyncStatus& core() const { return core_; }

  bool connected() const override { return core_.connected; }
  bool connecting() const override { return core_.connecting; }
  bool downloading() const override { return core_.downloading.has_value(); }
  std::shared_ptr<const SyncDownloadProgress> downloadProgress() const override {
    return downloadProgress_;
  }
  bool uploading() const override { return uploading_; }
  std::optional<std::chrono::sys_seconds> lastSyncedAt() const override;
  bool hasSynced() const override { return lastSyncedAt().has_value(); }
  std::exception_ptr uploadError() const override { return internalUploadError_; }
  std::exception_ptr downloadError() const override { return internalDownloadError_; }
  std::exception_ptr anyError() const override;
  SyncOutcomes syncOutcomes() const override { return outcomes_; }
  std::vector<PriorityStatusEntry> priorityStatusEntries() const override {
    return core_.priorityStatus;
  }
  PriorityStatusEntry statusForPriority(BucketPriority priority) const override;
  std::vector<SyncStreamStatus> syncStreams() const override;
  std::optional<SyncStreamStatus> forStream(const SyncStreamDescription& stream) const override;

 private:
  CoreDownloadSyncStatus core_;
  std::shared_ptr<const IndexedCoreDownloadProgress> downloadProgress_;
  bool uploading_ = false;
  std::exception_ptr internalDownloadError_;
  std::exception_ptr internalUploadError_;
  SyncOutcomes outcomes_;
};

}  // namespace dz::engine
