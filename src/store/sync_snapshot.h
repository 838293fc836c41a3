#pragma once
// SyncSnapshot: the sync state of the engine as the application shows it: whether the sync
// service is connected or being connected, when the last complete sync happened, and the texts
// of the last download and upload failures.
//
// A plain value, compared field by field; safe to copy and move between threads.
#include <chrono>
#include <cstdint>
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

// A moment in the engine's sync: how many outcomes (completed syncs, failed downloads, failed
// uploads) it had recorded then, so that what comes after can be told from what came before,
// even a failure that reads the same as an earlier one.
struct SyncOutcomeMark {
  std::uint64_t outcomes = 0;
};

// The text the snapshot shows for a failure: absent for no error and for a cancellation (a task
// cancellation, an aborted network operation, or an error wrapping one of them); otherwise the
// error's full description.
std::optional<std::string> syncErrorText(const std::exception_ptr& error);

}  // namespace dz::store
