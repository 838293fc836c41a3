#pragma once
// Progress of a running download, summed from the sync core's per-bucket counters.
//
// Sums are taken in 64 bits and saturated to the 32-bit range of the counters: a core that
// reports more operations than fit (or nonsensical negative spans) gives clamped counts
// instead of overflow. Immutable once made; safe to read from any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/status/bucket_priority.h"
#include "engine/status/core_sync_status.h"
#include "engine/status/progress_with_operations.h"

namespace dz::engine {

// total = sum of (targetCount - atLast), downloaded = sum of sinceLast, over the buckets whose
// priority is `untilPriority` or higher (code at most its code), or over all buckets when it is
// absent.
ProgressCounters sumBucketProgress(const std::map<std::string, BucketProgress>& buckets,
                                   std::optional<BucketPriority> untilPriority = std::nullopt);

// Overall progress of a download, with the progress up to any one priority.
class SyncDownloadProgress : public ProgressWithOperations {
 public:
  // The progress of the buckets of priority `priority` and every higher priority.
  virtual ProgressCounters untilPriority(BucketPriority priority) const = 0;

 protected:
  SyncDownloadProgress() = default;
  SyncDownloadProgress(const SyncDownloadProgress&) = default;
  SyncDownloadProgress& operator=(const SyncDownloadProgress&) = default;
};

// The progress of the download the core reports as running. Both totals are computed once,
// when the value is made.
class IndexedCoreDownloadProgress final : public SyncDownloadProgress {
 public:
  explicit IndexedCoreDownloadProgress(CoreSyncDownloadProgress inner);

  const CoreSyncDownloadProgress& inner() const { return inner_; }
  int32_t totalOperations() const override { return totals_.total; }
  int32_t downloadedOperations() const override { return totals_.downloaded; }
  ProgressCounters untilPriority(BucketPriority priority) const override;

 private:
  CoreSyncDownloadProgress inner_;
  ProgressCounters totals_;
};

}  // namespace dz::engine
