#pragma once
// SyncStatus: the sync status of a database as its users follow it: the read interface of
// SyncStatusData plus a stream of updates.
#include <memory>

#include "engine/async/async_stream.h"
#include "engine/status/sync_status_data.h"

namespace dz::engine {

class SyncStatus : public SyncStatusData {
 public:
  // A new stream of status updates with unbounded buffering, for one reader. Its first element
  // is delivered at once; after it comes one element per published change, in order, while the
  // stream lives. Each element is the live status object, not a copy: a reader sees the values
  // current when it reads. The stream never fails; when its reader stops iterating, is
  // cancelled or drops it, it stops receiving updates.
  virtual AsyncStream<std::shared_ptr<const SyncStatusData>> updates() = 0;

 protected:
  SyncStatus() = default;
  SyncStatus(const SyncStatus&) = default;
  SyncStatus& operator=(const SyncStatus&) = default;
};

}  // namespace dz::engine
