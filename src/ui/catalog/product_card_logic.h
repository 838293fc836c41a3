#pragma once
// What a product card shows of a product's stock: the location chips (the source location
// first, then the others by quantity, at most four and a "+N" chip for the rest), their labels
// and styles, the spoken summary of the chips button, and the rows of the stock-by-location
// sheet. Pure; safe from any thread.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "store/stock_records.h"

namespace dz::ui {

// The quantity a card shows for a location: the caller's `boundStock` for the source location,
// else the availability map's figure (0 without one).
std::int64_t shownQuantity(const store::SyncedLocation& location,
                           const store::ProductAvailability& availability,
                           std::int64_t boundStock, std::string_view sourceLocationId);

enum class ChipStyle {
  sourceStocked,  // accent fill, light text
  otherStocked,   // accent wash, dark accent text
  sourceEmpty,    // danger colours with an accent outline
  otherEmpty,     // danger colours
};

struct LocationChip {
  std::string locationId;
  std::string label;  // the cut name, a space and the quantity
  std::int64_t qty = 0;
  ChipStyle style = ChipStyle::otherEmpty;
  friend bool operator==(const LocationChip&, const LocationChip&) = default;
};

struct LocationChips {
  std::vector<LocationChip> shown;  // at most 4
  std::size_t hidden = 0;           // locations left out; the card shows "+<hidden>" when > 0
};

inline constexpr std::size_t kMaxLocationChips = 4;

// The chips in their order: every location whose id is the source, in list order, then the
// others by shown quantity, largest first (equal quantities keep the list order).
LocationChips locationChips(const std::vector<store::SyncedLocation>& locations,
                            const store::ProductAvailability& availability,
                            std::int64_t boundStock, std::string_view sourceLocationId);

// A location name on a chip: its first 6 characters, trimmed, when it is longer than that.
std::string chipName(std::string_view name);

// The spoken label of the chips button: "نفد المخزون في كل المواقع" when the product's total is
// below 1, else "المخزون حسب الموقع، " and every location (caller's order, none left out) as
// "<name>: <shown quantity>", joined by "، ".
std::string stockSummary(const std::vector<store::SyncedLocation>& locations,
                         const store::ProductAvailability& availability, std::int64_t boundStock,
                         std::string_view sourceLocationId);

// One row of the stock-by-location sheet: the availability map's figure (0 without one), also
// for the source location.
struct BreakdownRow {
  std::string locationId;
  std::string name;
  std::int64_t qty = 0;
  friend bool operator==(const BreakdownRow&, const BreakdownRow&) = default;
};
std::vector<BreakdownRow> breakdownRows(const std::vector<store::SyncedLocation>& locations,
                                        const store::ProductAvailability& availability);

}  // namespace dz::ui
