/*
 * Works out what a stock transfer moves, whether it may be written, which orders it serves and
 * what the rep is told. A LoadDraft is edited by setDraftQuantity and mergeOrderSelection, turned
 * into lines by transferLines, and those lines feed transferRefusal and ordersServedByTransfer. No
 * state is kept between calls; setDraftQuantity changes the draft it is given, and the other
 * functions return new values.
 */
#include "state/stock_transfer.h"

#include <algorithm>

#include "model/van_load_selection.h"
#include "state/transfer_texts.h"

namespace dz::state {
namespace {

// Keeps the sequence of `orders`, not that of the ids; an id without a matching order is ignored.
std::vector<model::Order> selectedOrders(const std::vector<model::Order>& orders,
                                         const std::set<std::string>& ids) {
  std::vector<model::Order> selected;
  for (const model::Order& order : orders) {
    if (ids.count(order.id) > 0) selected.push_back(order);
  }
  return selected;
}

}  // namespace

std::vector<model::Order> allCustomerOrders(
    const std::map<std::string, std::vector<model::Order>>& ordersByCustomer) {
  std::vector<model::Order> all;
  for (const auto& [customerId, orders] : ordersByCustomer) {
    all.insert(all.end(), orders.begin(), orders.end());
  }
  return all;
}

void setDraftQuantity(LoadDraft& draft, const std::string& productId, std::int64_t qty) {
  if (qty < 1) {
    draft.erase(productId);
  } else {
    draft[productId] = qty;
  }
}

std::int64_t sourceStock(const std::string& productId, const std::string& sourceId,
                         const std::vector<store::InventoryLotRow>& lots,
                         const std::map<std::string, store::ProductAvailability>& availability) {
  std::int64_t available = 0;
  if (const auto product = availability.find(productId); product != availability.end()) {
    const auto& byLocation = product->second.byLocation;
    if (const auto at = byLocation.find(sourceId); at != byLocation.end()) available = at->second;
  }
  std::int64_t inLots = 0;
  for (const store::InventoryLotRow& lot : lots) {
    // Lots at zero or below are left out, so a negative lot cannot eat into the others.
    if (lot.productId == productId && lot.locationId == sourceId && lot.qtyRemaining > 0) {
      inLots += lot.qtyRemaining;
    }
  }
  // With lots of 4 and 3 and an availability of 5 the answer is 5; a product with lots but no
  // availability entry gives 0.
  return std::min(inLots, available);
}

// `previous` must be the selection already merged into `draft`, or quantities that were never
// added are taken out. Taking out comes first: with p at 6, dropping orders worth 5 leaves 1, and
// adding back one worth 2 gives 3.
LoadDraft mergeOrderSelection(LoadDraft draft, const std::vector<model::Order>& orders,
                              const std::set<std::string>& previous,
                              const std::set<std::string>& next) {
  for (const auto& [productId, qty] :
       model::totalQuantitiesByProduct(selectedOrders(orders, previous))) {
    const auto found = draft.find(productId);
    // A product no longer in the list counts as 0. The result may be negative, and
    // setDraftQuantity then removes the entry, so no shortfall is carried into the additions
    // below.
    const std::int64_t left = (found == draft.end() ? 0 : found->second) - qty;
    setDraftQuantity(draft, productId, left);
  }
  for (const auto& [productId, qty] :
       model::totalQuantitiesByProduct(selectedOrders(orders, next))) {
    draft[productId] += qty;
  }
  return draft;
}

std::vector<store::VanLoadLine> transferLines(const LoadDraft& draft) {
  std::vector<store::VanLoadLine> lines;
  for (const auto& [productId, qty] : draft) {
    if (qty >= 1) lines.push_back(store::VanLoadLine{productId, qty});
  }
  return lines;
}

std::optional<std::string> transferRefusal(const std::vector<store::VanLoadLine>& lines,
                                           const std::string& sourceId,
                                           const std::string& targetId) {
  if (lines.empty()) return kToastTransferListEmpty;
  if (sourceId.empty()) return kToastChooseSource;
  if (targetId.empty()) return kToastChooseDestination;
  // Compared after both emptiness checks, so two empty ids are reported as a missing source and
  // not as the same place.
  if (sourceId == targetId) return kToastSourceEqualsDestination;
  return std::nullopt;
}

std::optional<std::string> moveAllRefusal(const std::string& fromId, const std::string& toId) {
  if (fromId.empty() || toId.empty()) return kToastChooseSourceAndDestination;
  if (fromId == toId) return kToastSourceEqualsDestination;
  return std::nullopt;
}

std::vector<std::string> ordersServedByTransfer(const std::vector<model::Order>& orders,
                                                const std::set<std::string>& selected,
                                                const std::vector<store::VanLoadLine>& lines) {
  model::ProductQuantities stock;
  // Assigned, not summed: transferLines yields one line per product, and if a product were
  // repeated the last line would count.
  for (const store::VanLoadLine& line : lines) stock[line.productId] = line.loaded;
  std::vector<model::Order> candidates = selectedOrders(orders, selected);
  const model::TextSet served = model::selectOrdersFittingStock(candidates, stock);
  // `served` answers membership only; this sort is what puts the returned ids in order.
  model::sortOrdersInPlace(candidates);
  std::vector<std::string> ids;
  for (const model::Order& order : candidates) {
    if (served.count(order.id) > 0) ids.push_back(order.id);
  }
  return ids;
}

// Units created are named alone when nothing was moved. The last form also covers a result of zero
// for both, which reads as 0 moved.
std::string transferResultMessage(const store::VanLoadResult& result) {
  const std::string moved = std::to_string(result.transferred);
  const std::string created = std::to_string(result.created);
  if (result.transferred >= 1 && result.created >= 1) {
    return "تم التحويل: نقل " + moved + " · جديد " + created;
  }
  if (result.created >= 1) return "تم التحويل: " + created + " صنف جديد";
  return "تم التحويل: نقل " + moved;
}

}  // namespace dz::state
