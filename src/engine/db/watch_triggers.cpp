/*
 * Filters a stream of changed-table sets down to triggers, after a first one that needs no change.
 */
#include "engine/db/watch_triggers.h"

#include <algorithm>
#include <utility>

namespace dz::engine {

WatchTriggers::WatchTriggers(AsyncStream<TableNames> updates, TableNames watchedTables)
    : updates_(std::move(updates)), watchedTables_(std::move(watchedTables)) {}

boost::asio::awaitable<std::optional<bool>> WatchTriggers::next() {
  if (!startSent_) {
    startSent_ = true;
    co_return true;
  }
  for (;;) {
    // A set that misses is skipped within the same call: {notes} then {items} gives one trigger.
    std::optional<TableNames> changed = co_await updates_.next();
    if (!changed) co_return std::nullopt;
    if (touchesWatchedTable(*changed)) co_return true;
  }
}

// One shared name is enough; an empty set on either side gives false.
bool WatchTriggers::touchesWatchedTable(const TableNames& changed) const {
  return std::any_of(changed.begin(), changed.end(),
                     [this](const std::string& table) { return watchedTables_.contains(table); });
}

}  // namespace dz::engine
