#pragma once
// SharedSyncStatus: the one sync status object of a database, changed by the sync client's
// download and upload loops and by the database, read and followed by everyone else.
//
// It keeps the status twice behind one lock: the mutable status the writers change and a
// snapshot derived from it, from which every read is answered. Each change is applied and the
// snapshot re-derived under the lock; listeners are notified only after the lock is released.
//
// Thread-safe: reads, changes and updates() may be called from any thread or task at once. Two
// reads made one after the other may see different snapshots. Always owned by a shared_ptr
// (see create()), since the update streams hand the object itself to their readers.
#include <exception>
#include <memory>

#include "engine/async/broadcast_stream.h"
#include "engine/async/mutex.h"
#include "engine/status/core_sync_status.h"
#include "engine/status/sync_status.h"
#include "engine/status/sync_status_data_impl.h"

namespace dz::engine {

class SharedSyncStatus final : public SyncStatus,
                               public std::enable_shared_from_this<SharedSyncStatus> {
  struct PrivateTag {
    explicit PrivateTag() = default;
  };

 public:
  // A new status object: the empty status, no listeners.
  static std::shared_ptr<SharedSyncStatus> create();
  explicit SharedSyncStatus(PrivateTag) {}

  SharedSyncStatus(const SharedSyncStatus&) = delete;
  SharedSyncStatus& operator=(const SharedSyncStatus&) = delete;

  // SyncStatusData: each read takes the lock and answers from the current snapshot.
  bool connected() const override;
  bool connecting() const override;
  bool downloading() const override;
  std::shared_ptr<const SyncDownloadProgress> downloadProgress() const override;
  bool uploading() const override;
  std::optional<std::chrono::sys_seconds> lastSyncedAt() const override;
  bool hasSynced() const override;
  std::exception_ptr uploadError() const override;
  std::exception_ptr downloadError() const override;
  std::exception_ptr anyError() const override;
  SyncOutcomes syncOutcomes() const override;
  std::vector<PriorityStatusEntry> priorityStatusEntries() const override;
  PriorityStatusEntry statusForPriority(BucketPriority priority) const override;
  std::vector<SyncStreamStatus> syncStreams() const override;
  std::optional<SyncStreamStatus> forStream(const SyncStreamDescription& stream) const override;

  // SyncStatus: the first element is this object, delivered at once; then this object again
  // after every publication.
  AsyncStream<std::shared_ptr<const SyncStatusData>> updates() override;

  // The changes that exist. Each applies its change under the lock, re-derives the snapshot and
  // then publishes; nothing else changes the status. In particular the upload error is cleared
  // only by uploadSucceeded() and replaceStatus(), and the download error only by
  // syncCompleted() and replaceStatus(). The outcomes (syncOutcomes()) are counted by
  // syncCompleted(), downloadFailed() and uploadFailed(), and by nothing else.

  // The core reported a new status: replaces the core part, keeps the upload flag and errors.
  void updateCoreStatus(CoreDownloadSyncStatus core);
  // The core reported a completed sync: clears the download error. One outcome.
  void syncCompleted();
  // A download iteration failed with `error`. One outcome, which numbers the error.
  void downloadFailed(std::exception_ptr error);
  // An upload started: sets the upload flag.
  void uploadStarted();
  // An upload failed with `error`: clears the upload flag and records the error, in one change.
  // One outcome, which numbers the error.
  void uploadFailed(std::exception_ptr error);
  // An upload pass ended: clears the upload flag. Publishes only when the flag was set.
  void uploadPassEnded();
  // The upload side got through: a pass took the head of the queue off it, or the queue is
  // empty and its write checkpoint is stored. Clears the upload flag and the upload error, so
  // that an earlier failure is no longer reported once uploads go through again; the download
  // error stays. Publishes only when the flag was set or an error was recorded.
  void uploadSucceeded();
  // The database read the core's offline status: replaces the whole status with it, not
  // uploading and without errors. No outcome: the count stays.
  void replaceStatus(CoreDownloadSyncStatus core);

  // How many update streams are open now.
  std::size_t listenerCount() const { return listeners_.subscriberCount(); }

  // Sends this object to every current listener. Must be called without the status lock held;
  // the changes above call it themselves.
  void broadcastSyncStatus();

 private:
  struct SyncStatusContainer {
    MutableSyncStatus inner;
    SyncStatusDataImpl snapshot;
  };

  // Applies `change` to the mutable status under the lock and re-derives the snapshot when it
  // returns true; then publishes if it did.
  template <typename Change>
  void update(Change&& change);

  // Runs `reader` on the current snapshot under the lock.
  template <typename Reader>
  auto read(Reader&& reader) const {
    return current_.withLock(
        [&](const SyncStatusContainer& container) { return reader(container.snapshot); });
  }

  mutable Mutex<SyncStatusContainer> current_;
  BroadcastStream<std::shared_ptr<const SyncStatusData>> listeners_;
};

}  // namespace dz::engine
