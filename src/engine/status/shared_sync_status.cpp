/*
 * Writers go through update(), which runs a small lambda on the mutable status under the lock; the
 * lambda's result decides whether the snapshot is rebuilt and listeners are told. The getters go
 * through read() and see a change only once it is in the snapshot. Listeners receive a pointer to
 * this live object, not a copy of its values, and read it through the same getters. Downloads and
 * uploads share one outcome count, from which both error numbers are taken.
 */
#include "engine/status/shared_sync_status.h"

#include <utility>

namespace dz::engine {

std::shared_ptr<SharedSyncStatus> SharedSyncStatus::create() {
  // make_shared needs a public constructor; the private tag type keeps other code from calling it
  // and so from making an object without a shared_ptr owner.
  return std::make_shared<SharedSyncStatus>(PrivateTag{});
}

bool SharedSyncStatus::connected() const {
  return read([](const SyncStatusDataImpl& s) { return s.connected(); });
}
bool SharedSyncStatus::connecting() const {
  return read([](const SyncStatusDataImpl& s) { return s.connecting(); });
}
bool SharedSyncStatus::downloading() const {
  return read([](const SyncStatusDataImpl& s) { return s.downloading(); });
}
std::shared_ptr<const SyncDownloadProgress> SharedSyncStatus::downloadProgress() const {
  return read([](const SyncStatusDataImpl& s) { return s.downloadProgress(); });
}
bool SharedSyncStatus::uploading() const {
  return read([](const SyncStatusDataImpl& s) { return s.uploading(); });
}
std::optional<std::chrono::sys_seconds> SharedSyncStatus::lastSyncedAt() const {
  return read([](const SyncStatusDataImpl& s) { return s.lastSyncedAt(); });
}
bool SharedSyncStatus::hasSynced() const {
  return read([](const SyncStatusDataImpl& s) { return s.hasSynced(); });
}
std::exception_ptr SharedSyncStatus::uploadError() const {
  return read([](const SyncStatusDataImpl& s) { return s.uploadError(); });
}
std::exception_ptr SharedSyncStatus::downloadError() const {
  return read([](const SyncStatusDataImpl& s) { return s.downloadError(); });
}
std::exception_ptr SharedSyncStatus::anyError() const {
  return read([](const SyncStatusDataImpl& s) { return s.anyError(); });
}
SyncOutcomes SharedSyncStatus::syncOutcomes() const {
  return read([](const SyncStatusDataImpl& s) { return s.syncOutcomes(); });
}
std::vector<PriorityStatusEntry> SharedSyncStatus::priorityStatusEntries() const {
  return read([](const SyncStatusDataImpl& s) { return s.priorityStatusEntries(); });
}
PriorityStatusEntry SharedSyncStatus::statusForPriority(BucketPriority priority) const {
  return read([&](const SyncStatusDataImpl& s) { return s.statusForPriority(priority); });
}
std::vector<SyncStreamStatus> SharedSyncStatus::syncStreams() const {
  return read([](const SyncStatusDataImpl& s) { return s.syncStreams(); });
}
std::optional<SyncStreamStatus> SharedSyncStatus::forStream(
    const SyncStreamDescription& stream) const {
  return read([&](const SyncStatusDataImpl& s) { return s.forStream(stream); });
}

AsyncStream<std::shared_ptr<const SyncStatusData>> SharedSyncStatus::updates() {
  // shared_from_this() requires that a shared_ptr already owns the object. Elements waiting in a
  // stream are owning pointers and keep the status alive.
  return listeners_.subscribe(std::shared_ptr<const SyncStatusData>(shared_from_this()));
}

template <typename Change>
void SharedSyncStatus::update(Change&& change) {
  const bool changed = current_.withLock([&](SyncStatusContainer& container) {
    if (!change(container.inner)) return false;
    container.snapshot = SyncStatusDataImpl(container.inner);
    return true;
  });
  // Concurrent changes may broadcast in a different order than they were applied; this does no
  // harm, since an element carries the object and not the values of one change.
  if (changed) broadcastSyncStatus();
}

void SharedSyncStatus::updateCoreStatus(CoreDownloadSyncStatus core) {
  update([&](MutableSyncStatus& status) {
    status.core = std::move(core);
    return true;
  });
}

void SharedSyncStatus::syncCompleted() {
  update([](MutableSyncStatus& status) {
    ++status.outcomes.count;
    status.internalDownloadError = nullptr;
    status.outcomes.downloadErrorAt = 0;
    return true;
  });
}

void SharedSyncStatus::downloadFailed(std::exception_ptr error) {
  update([&](MutableSyncStatus& status) {
    status.internalDownloadError = std::move(error);
    // Incrementing first makes the failure number itself: with a count of 2, both become 3.
    // Numbers thus start at 1, which leaves 0 to mean no error.
    status.outcomes.downloadErrorAt = ++status.outcomes.count;
    return true;
  });
}

void SharedSyncStatus::uploadStarted() {
  update([](MutableSyncStatus& status) {
    status.uploading = true;
    return true;
  });
}

void SharedSyncStatus::uploadFailed(std::exception_ptr error) {
  update([&](MutableSyncStatus& status) {
    status.uploading = false;
    status.internalUploadError = std::move(error);
    status.outcomes.uploadErrorAt = ++status.outcomes.count;
    return true;
  });
}

void SharedSyncStatus::uploadPassEnded() {
  // The old flag doubles as the answer to whether anything changed.
  update([](MutableSyncStatus& status) { return std::exchange(status.uploading, false); });
}

void SharedSyncStatus::uploadSucceeded() {
  update([](MutableSyncStatus& status) {
    // Both exchanges must run before the result is combined. Written inside the ||, a set flag
    // would short-circuit the second one and leave the error standing.
    const bool wasUploading = std::exchange(status.uploading, false);
    const bool hadError = std::exchange(status.internalUploadError, nullptr) != nullptr;
    status.outcomes.uploadErrorAt = 0;
    return wasUploading || hadError;
  });
}

void SharedSyncStatus::replaceStatus(CoreDownloadSyncStatus core) {
  update([&](MutableSyncStatus& status) {
    // The new value is built in full before it is assigned, so the count is still read from the
    // old status; the error numbers fall back to 0 along with the errors.
    status = MutableSyncStatus{std::move(core), false, nullptr, nullptr,
                               SyncOutcomes{.count = status.outcomes.count}};
    return true;
  });
}

void SharedSyncStatus::broadcastSyncStatus() {
  listeners_.send(std::shared_ptr<const SyncStatusData>(shared_from_this()));
}

}  // namespace dz::engine
