#pragma once
// The options of a synced table (or of a raw table's schema). What each one means for the
// stored data is the sync core's business; the engine only carries the values.
//
// Plain values, compared by value; safe to share between threads.
#include <optional>
#include <string>
#include <vector>

namespace dz::engine {

// Keeping a row's previous values in its queued changes.
struct TrackPreviousValuesOptions {
  // The columns to keep previous values of; nullopt keeps all of them.
  std::optional<std::vector<std::string>> columnFilter;
  bool onlyWhenChanged = false;

  friend bool operator==(const TrackPreviousValuesOptions&,
                         const TrackPreviousValuesOptions&) = default;
};

struct TableOptions {
  bool localOnly = false;
  bool insertOnly = false;
  bool trackMetadata = false;
  // nullopt: previous values are not kept.
  std::optional<TrackPreviousValuesOptions> trackPreviousValues;
  bool ignoreEmptyUpdates = false;

  friend bool operator==(const TableOptions&, const TableOptions&) = default;
};

}  // namespace dz::engine
