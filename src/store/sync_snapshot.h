#pragma once
// SyncSnapshot: the sync state of the engine as the application shows it: whether the sync
// service is connected or being connected, when the last complete sync happened, and the texts
// of the last download and upload failures.
//
// A plain value, compared field by field; safe to copy and move between threads.
#include <chrono>
#include <exception>
#include <optional>
#include <string>

#include "engine/status/sync_status_data.h"

namespace dz::store {

struct SyncSnapshot {
  bool connected = false;
  bool connecting = false;
  std::optional<std::chrono::sys_seconds> lastSyncedAt;
  std::optional<std::string> downloadError;  // absent when the last download did not fail
  std::optional<std::string> uploadError;    // absent when the last upload did not fail

  friend bool operator==(const SyncSnapshot&, const SyncSnapshot&) = default;
};

// The snapshot of `status` as it reads at the moment of the call.
SyncSnapshot syncSnapshotOf(const engine::SyncStatusData& status);

// The failures the engine's status holds at one moment, each the very error recorded (not its
// text), so that a failure recorded later can be told from one recorded before, even when both
// read the same.
struct SyncFailureMark {
  std::exception_ptr downloadFailure;
  std::exception_ptr uploadFailure;
};

// The text the snapshot shows for a failure: absent for no error and for a cancellation (a task
// cancellation, an aborted network operation, or an error wrapping one of them); otherwise the
// error's full description.
std::optional<std::string> syncErrorText(const std::exception_ptr& error);

}  // namespace dz::store
