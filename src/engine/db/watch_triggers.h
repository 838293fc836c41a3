#pragma once
// WatchTriggers: the upstream of a watched query's throttle. It yields one trigger at once, so
// that the watch runs its query when it starts, then one trigger for every set of changed
// tables that names a watched table; other sets are dropped here, before they reach the
// throttle. It ends when the table updates end.
//
// One consumer at a time (the throttle's poll task).
#include <optional>

#include <boost/asio/awaitable.hpp>

#include "engine/async/async_stream.h"
#include "engine/db/table_updates.h"

namespace dz::engine {

class WatchTriggers {
 public:
  // `updates`: a subscription to the sets of tables that write leases change. An empty
  // `watchedTables` lets no update through, only the first trigger.
  WatchTriggers(AsyncStream<TableNames> updates, TableNames watchedTables);

  // A trigger (always true), or nullopt once the table updates have ended. Cancelling the
  // calling task ends the subscription.
  boost::asio::awaitable<std::optional<bool>> next();

 private:
  bool touchesWatchedTable(const TableNames& changed) const;

  bool startSent_ = false;
  AsyncStream<TableNames> updates_;
  TableNames watchedTables_;
};

}  // namespace dz::engine
