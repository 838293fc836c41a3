#pragma once
// The decisions of the van stock screens, apart from any view: which locations a menu offers
// and how it names them, what a chip or a header reads, how a transfer line splits into moved
// and new units, the order the picker lists orders in, and when a move or a swap may run. Pure
// functions over plain values; main executor only where they read the catalogue registries
// (customer names, order totals).
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "model/domain_types.h"
#include "state/stock_transfer.h"
#include "store/stock_records.h"

namespace dz::ui::van {

// One entry of a location menu: the id it picks and the text it shows.
struct LocationOption {
  std::string id;
  std::string label;
  friend bool operator==(const LocationOption&, const LocationOption&) = default;
};

// The location's name, followed by " · مستودع" when its type is exactly "warehouse".
std::string locationOptionLabel(const store::SyncedLocation& location);

// The active locations other than `excludeId`, in the given order ("" leaves nothing out).
std::vector<LocationOption> locationOptions(const std::vector<store::SyncedLocation>& locations,
                                            const std::string& excludeId);

// `name` when it is not empty, else `placeholder`.
std::string nameOr(const std::string& name, const char* placeholder);

// The source may be cleared only while no line of the list holds a quantity above 0.
bool sourceClearable(const state::LoadDraft& draft);

// A swap needs at least one chosen side.
bool canSwap(const std::string& sourceId, const std::string& targetId);

// The move-all button: both sides chosen, different, and no transfer being written.
bool canMove(const std::string& sourceId, const std::string& targetId, bool committing);

// A line's quantity split by what the source holds: the part moved out of the source's stock
// and the part created at the destination.
struct LineSplit {
  std::int64_t fromSource = 0;
  std::int64_t created = 0;
  friend bool operator==(const LineSplit&, const LineSplit&) = default;
};
LineSplit splitLine(std::int64_t sourceStock, std::int64_t qty);

// The lines the list shows: quantities of at least 1, ascending by product id.
std::vector<std::pair<std::string, std::int64_t>> listLines(const state::LoadDraft& draft);
// The units of those lines; and of every entry (the catalogue toggle's count).
std::int64_t lineUnits(const std::vector<std::pair<std::string, std::int64_t>>& lines);
std::int64_t draftUnits(const state::LoadDraft& draft);

// The picker's order: ascending by delivery date as text, an order without one as "9999";
// stable, so equal keys keep the given order.
std::vector<model::Order> sortedForLoading(std::vector<model::Order> orders);

// The name of the order's customer in the shop registry; "" when it is not there.
std::string customerNameOf(const model::Order& order);
// The units of all the order's lines.
std::int64_t orderUnits(const model::Order& order);

// The ids of `orders`, in their order (the manifest's "remove all").
std::vector<std::string> orderIds(const std::vector<model::Order>& orders);

}  // namespace dz::ui::van
