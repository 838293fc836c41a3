/*
 * Turns the synced locations and one product's availability into the chips, the spoken summary and
 * the sheet rows of a product card. Chips and summary both take their figures from shownQuantity,
 * so the source location shows the caller's bound stock in both, while breakdownRows reads the map
 * directly. No function here looks at whether a location is active, so the caller filters the list
 * first.
 */
#include "ui/catalog/product_card_logic.h"

#include <algorithm>

#include "model/unicode_text.h"
#include "ui/catalog/catalog_texts.h"

namespace dz::ui {

namespace {

// A location missing from the map counts as 0; a negative figure passes through unchanged.
std::int64_t mapQuantity(const store::ProductAvailability& availability, const std::string& id) {
  const auto found = availability.byLocation.find(id);
  return found == availability.byLocation.end() ? 0 : found->second;
}

}  // namespace

std::int64_t shownQuantity(const store::SyncedLocation& location,
                           const store::ProductAvailability& availability,
                           std::int64_t boundStock, std::string_view sourceLocationId) {
  return location.id == sourceLocationId ? boundStock : mapQuantity(availability, location.id);
}

std::string chipName(std::string_view name) {
  constexpr std::size_t kChars = 6;
  std::string cut = model::leadingGraphemes(name, kChars);
  // The cut is a prefix of the name, so equal byte sizes mean nothing was dropped and the name is
  // returned as it stands, untrimmed. "Depot A" has seven characters: its cut "Depot " is 6 bytes
  // against 7, and trimming gives "Depot".
  if (cut.size() == name.size()) return std::string(name);
  return model::trimWhitespace(cut);
}

LocationChips locationChips(const std::vector<store::SyncedLocation>& locations,
                            const store::ProductAvailability& availability,
                            std::int64_t boundStock, std::string_view sourceLocationId) {
  // Points into the caller's vector, so an Entry must not outlive the call; the chips copy what
  // they keep.
  struct Entry {
    const store::SyncedLocation* location;
    std::int64_t qty;
    bool source;
  };
  std::vector<Entry> sources;
  std::vector<Entry> others;
  for (const auto& location : locations) {
    const bool source = location.id == sourceLocationId;
    (source ? sources : others)
        .push_back({&location, shownQuantity(location, availability, boundStock, sourceLocationId),
                    source});
  }
  std::stable_sort(others.begin(), others.end(),
                   [](const Entry& a, const Entry& b) { return a.qty > b.qty; });
  sources.insert(sources.end(), others.begin(), others.end());

  LocationChips chips;
  for (const auto& entry : sources) {
    // Runs on past the fourth entry to count the rest: a source with 0 and others with 3, 8, 3, 1
    // and 0 give chips 0, 8, 3, 3 and hidden 2.
    if (chips.shown.size() == kMaxLocationChips) {
      ++chips.hidden;
      continue;
    }
    const bool stocked = entry.qty >= 1;
    const ChipStyle style = entry.source ? (stocked ? ChipStyle::sourceStocked : ChipStyle::sourceEmpty)
                                         : (stocked ? ChipStyle::otherStocked : ChipStyle::otherEmpty);
    chips.shown.push_back({entry.location->id,
                           chipName(entry.location->name) + " " + std::to_string(entry.qty),
                           entry.qty, style});
  }
  return chips;
}

std::string stockSummary(const std::vector<store::SyncedLocation>& locations,
                         const store::ProductAvailability& availability, std::int64_t boundStock,
                         std::string_view sourceLocationId) {
  // The total alone decides this; neither the bound stock nor the per-location figures are
  // consulted.
  if (availability.totalQty < 1) return catalog_texts::kOutOfStockEverywhere;
  std::string summary = catalog_texts::kStockByLocationPrefix;
  bool first = true;
  for (const auto& location : locations) {
    if (!first) summary += catalog_texts::kStockEntrySeparator;
    first = false;
    summary += location.name + catalog_texts::kStockNameSeparator +
               std::to_string(shownQuantity(location, availability, boundStock, sourceLocationId));
  }
  return summary;
}

std::vector<BreakdownRow> breakdownRows(const std::vector<store::SyncedLocation>& locations,
                                        const store::ProductAvailability& availability) {
  std::vector<BreakdownRow> rows;
  rows.reserve(locations.size());
  for (const auto& location : locations) {
    rows.push_back({location.id, location.name, mapQuantity(availability, location.id)});
  }
  return rows;
}

}  // namespace dz::ui
