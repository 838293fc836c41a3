#pragma once
// Automatic retry after a failed sync: whether a snapshot of the engine's status calls for a
// new connection attempt, and how long to wait before it. The app state keeps the attempt count
// and the retry task; these functions only decide, so the schedule can be checked on its own.
// Pure; safe from any thread.
#include <chrono>

#include "store/sync_snapshot.h"

namespace dz::state {

// Retries before giving up (attempts 0 to 4).
inline constexpr int kMaxAutoRetryAttempts = 5;

// The wait before retry number `attempt` (counted from 0): 5 × 2^attempt seconds, at most 60.
std::chrono::seconds autoRetryDelay(int attempt);

// True when the snapshot's error reads as an authorisation failure, which a retry cannot mend:
// the download error when there is one, else the upload error, holds one of the whole words
// "unauthorized", "forbidden", "401" or "403" in any case. Words are the runs of letters and
// digits, so "4010" or "unauthorizedx" do not count.
bool isAuthorizationFailure(const store::SyncSnapshot& snapshot);

// What the app state knows when it weighs a retry.
struct AutoRetryConditions {
  bool sessionReady = false;
  bool reachable = false;
  int attempt = 0;              // retries scheduled since the count was last reset
  bool retryScheduled = false;  // a retry task exists already
};

// The decision for one snapshot.
struct AutoRetryDecision {
  enum class Kind {
    giveUp,       // connected, session not ready, no network or an authorisation failure:
                  // willRetry false, count back to 0, cancel and clear the retry task
    unchanged,    // still connecting: touch nothing
    keepWaiting,  // a retry is already scheduled: willRetry true, nothing else
    schedule,     // willRetry true, count + 1, start a retry that waits `delay`
    exhausted,    // every attempt used: willRetry false, cancel and clear the retry task; the
                  // count stays where it is
  };
  Kind kind = Kind::unchanged;
  std::chrono::seconds delay{0};  // only for schedule

  friend bool operator==(const AutoRetryDecision&, const AutoRetryDecision&) = default;
};

AutoRetryDecision decideAutoRetry(const store::SyncSnapshot& snapshot,
                                  const AutoRetryConditions& conditions);

}  // namespace dz::state
