/*
 * Turns locations, transfer drafts and orders into what the van screens show or allow: menu
 * entries, yes/no conditions, unit counts and a sorted order list. The functions keep no state
 * between calls and return new values, leaving the caller's data unchanged. listLines() filters a
 * draft and its result can go to lineUnits(), while draftUnits() sums the draft directly.
 */
#include "ui/van/van_rules.h"

#include <algorithm>

#include "model/registries.h"
#include "ui/van/van_texts.h"

namespace dz::ui::van {

std::string locationOptionLabel(const store::SyncedLocation& location) {
  if (location.type == "warehouse") return location.name + van_texts::kWarehouseSuffix;
  return location.name;
}

std::vector<LocationOption> locationOptions(const std::vector<store::SyncedLocation>& locations,
                                            const std::string& excludeId) {
  std::vector<LocationOption> options;
  for (const auto& location : locations) {
    if (!location.isActive) continue;
    if (!excludeId.empty() && location.id == excludeId) continue;
    options.push_back({location.id, locationOptionLabel(location)});
  }
  return options;
}

std::string nameOr(const std::string& name, const char* placeholder) {
  return name.empty() ? std::string(placeholder) : name;
}

// An empty draft is clearable, and entries of 0 or below do not block it.
bool sourceClearable(const state::LoadDraft& draft) {
  return std::none_of(draft.begin(), draft.end(), [](const auto& entry) { return entry.second > 0; });
}

bool canSwap(const std::string& sourceId, const std::string& targetId) {
  return !sourceId.empty() || !targetId.empty();
}

bool canMove(const std::string& sourceId, const std::string& targetId, bool committing) {
  return !sourceId.empty() && !targetId.empty() && sourceId != targetId && !committing;
}

// For a quantity of 0 or more the two parts add up to it: stock 3 and quantity 5 give 3 moved and
// 2 created, stock 8 gives 5 and 0. Negative stock counts as 0, so stock -2 gives 0 and 5.
LineSplit splitLine(std::int64_t sourceStock, std::int64_t qty) {
  const std::int64_t fromSource = std::min(std::max<std::int64_t>(sourceStock, 0),
                                           std::max<std::int64_t>(qty, 0));
  return {fromSource, qty - fromSource};
}

std::vector<std::pair<std::string, std::int64_t>> listLines(const state::LoadDraft& draft) {
  // The draft is ordered by product id already (plain byte comparison).
  std::vector<std::pair<std::string, std::int64_t>> lines;
  for (const auto& [productId, qty] : draft) {
    if (qty >= 1) lines.emplace_back(productId, qty);
  }
  return lines;
}

std::int64_t lineUnits(const std::vector<std::pair<std::string, std::int64_t>>& lines) {
  std::int64_t units = 0;
  for (const auto& line : lines) units += line.second;
  return units;
}

// Unlike listLines(), this skips nothing, so a negative entry would lower the sum.
std::int64_t draftUnits(const state::LoadDraft& draft) {
  std::int64_t units = 0;
  for (const auto& entry : draft) units += entry.second;
  return units;
}

std::vector<model::Order> sortedForLoading(std::vector<model::Order> orders) {
  const auto key = [](const model::Order& order) -> const std::string& {
    // Static because the lambda returns a reference, which would dangle if this were an ordinary
    // local.
    static const std::string undated = "9999";
    return order.deliveryDate ? *order.deliveryDate : undated;
  };
  // Text order equals date order only for year-first, zero-padded dates: "2025-01-09" comes before
  // "2025-01-10", and both before "9999".
  std::stable_sort(orders.begin(), orders.end(),
                   [&](const model::Order& a, const model::Order& b) { return key(a) < key(b); });
  return orders;
}

// An unknown customer yields an empty name rather than an error, which lets callers supply a
// placeholder through nameOr().
std::string customerNameOf(const model::Order& order) {
  const auto& shops = model::catalogShopIndex();
  const auto found = shops.find(order.customerId);
  return found == shops.end() ? std::string() : found->second.name;
}

std::int64_t orderUnits(const model::Order& order) {
  std::int64_t units = 0;
  for (const auto& item : order.items) units += item.qty;
  return units;
}

std::vector<std::string> orderIds(const std::vector<model::Order>& orders) {
  std::vector<std::string> ids;
  ids.reserve(orders.size());
  for (const auto& order : orders) ids.push_back(order.id);
  return ids;
}

}  // namespace dz::ui::van
