#include "store/sync_snapshot.h"

#include "engine/async/cancellation.h"
#include "engine/db/darireru_error.h"

namespace dz::store {
namespace {

// A cancellation, or an engine error whose underlying error is one (checked all the way down).
bool isCancellationOrWrapsOne(const std::exception_ptr& error) {
  if (engine::isCancellation(error)) return true;
  try {
    std::rethrow_exception(error);
  } catch (const engine::DarireruError& failure) {
    return failure.isOperationFailed() && failure.asOperationFailed().underlyingError &&
           isCancellationOrWrapsOne(failure.asOperationFailed().underlyingError);
  } catch (...) {
  }
  return false;
}

}  // namespace

SyncSnapshot syncSnapshotOf(const engine::SyncStatusData& status) {
  return SyncSnapshot{
      .connected = status.connected(),
      .connecting = status.connecting(),
      .lastSyncedAt = status.lastSyncedAt(),
      .downloadError = syncErrorText(status.downloadError()),
      .uploadError = syncErrorText(status.uploadError()),
  };
}

std::optional<std::string> syncErrorText(const std::exception_ptr& error) {
  // A cancelled sync is not a failure the rep needs to see.
  if (!error || isCancellationOrWrapsOne(error)) return std::nullopt;
  return engine::errorDescription(error);
}

}  // namespace dz::store
