#pragma once
// The rules of the stock-transfer console, apart from the state that holds them: the transfer
// list and its merge with the orders chosen for the van, the stock a source can give, the checks
// before a transfer is written and the message after it. Pure functions over plain values; safe
// from any thread.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/domain_types.h"
#include "store/stock_records.h"
#include "store/write_inputs.h"

namespace dz::state {

// The transfer list: product id → quantity to move.
using LoadDraft = std::map<std::string, std::int64_t>;

// Every order of every customer: customers in map order, each customer's orders in order.
std::vector<model::Order> allCustomerOrders(
    const std::map<std::string, std::vector<model::Order>>& ordersByCustomer);

// Sets the quantity of `productId`; a quantity below 1 removes the product. No upper bound.
void setDraftQuantity(LoadDraft& draft, const std::string& productId, std::int64_t qty);

// What `sourceId` can give of `productId`: the smaller of its open lots (those with units left)
// and its quantity in the availability map (0 when either names nothing).
std::int64_t sourceStock(const std::string& productId, const std::string& sourceId,
                         const std::vector<store::InventoryLotRow>& lots,
                         const std::map<std::string, store::ProductAvailability>& availability);

// `draft` with the quantities of the orders in `previous` taken out (a product falling below 1
// leaves the list) and those of the orders in `next` added, so quantities the rep typed stay.
LoadDraft mergeOrderSelection(LoadDraft draft, const std::vector<model::Order>& orders,
                              const std::set<std::string>& previous,
                              const std::set<std::string>& next);

// The lines a transfer moves: the entries of the list with a quantity of at least 1.
std::vector<store::VanLoadLine> transferLines(const LoadDraft& draft);

// Why a transfer of `lines` from `sourceId` to `targetId` cannot be written, first failing check
// only: no line, no source, no destination, the same location twice. nullopt when it can.
std::optional<std::string> transferRefusal(const std::vector<store::VanLoadLine>& lines,
                                           const std::string& sourceId,
                                           const std::string& targetId);

// Why all stock cannot be moved from `fromId` to `toId`: either location missing, or both the
// same. nullopt when it can.
std::optional<std::string> moveAllRefusal(const std::string& fromId, const std::string& toId);

// The ids of the selected orders that the transfer's lines can serve, oldest first (date, then
// id), skipping an order that does not fit in what the orders before it left.
std::vector<std::string> ordersServedByTransfer(const std::vector<model::Order>& orders,
                                                const std::set<std::string>& selected,
                                                const std::vector<store::VanLoadLine>& lines);

// The rep's message after a transfer: units moved and units created at the destination.
std::string transferResultMessage(const store::VanLoadResult& result);

}  // namespace dz::state
