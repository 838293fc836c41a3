// Sale planning on the app state: the plan of a new order's line and of a stored order, from
// the lot mirror and the sources the store recorded.
#include <algorithm>

#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/sale_planning.h"

namespace dz::state {
namespace asio = boost::asio;

store::SaleLinePlan AppState::planLineSale(const std::string& productId,
                                           const std::string& locationId, std::int64_t qty,
                                           const std::string& orderId) const {
  return state::planLineSale(lotsForPlanning(), productId, locationId, qty, orderId);
}

asio::awaitable<std::optional<std::vector<store::SaleLinePlan>>> AppState::planStoredOrderSale(
    model::Order order) {
  // A failed read counts as no recorded source; an item may then lack one below.
  store::ProductLocations saleSources;
  try {
    saleSources = co_await store->orderSaleSources(order.id);
  } catch (...) {
    saleSources.clear();
  }
  store::ProductLocations lineSources;
  try {
    lineSources = co_await store->orderLineSources(order.id);
  } catch (...) {
    lineSources.clear();
  }
  std::optional<std::vector<store::SaleLinePlan>> plan =
      planStoredOrderLines(order, saleSources, lineSources, lotsForPlanning());
  if (!plan) showToast(kToastChooseStockSource);
  co_return plan;
}

std::vector<store::InventoryLotRow> AppState::lotsForPlanning() const {
  std::vector<store::InventoryLotRow> lots = inventoryLots.get();
  for (const HeldLotTake& take : heldLotTakes_) {
    for (const store::LotConsumptionSlice& slice : take.slices) {
      for (store::InventoryLotRow& lot : lots) {
        if (lot.id != slice.lotId) continue;
        lot.qtyRemaining = std::max<std::int64_t>(lot.qtyRemaining - slice.qty, 0);
      }
    }
  }
  return lots;
}

void AppState::holdLotTakes(const std::string& orderId,
                            const std::vector<store::SaleLinePlan>& plans) {
  HeldLotTake take{orderId, {}, false};
  for (const store::SaleLinePlan& plan : plans) {
    take.slices.insert(take.slices.end(), plan.consumptions.begin(), plan.consumptions.end());
  }
  if (!take.slices.empty()) heldLotTakes_.push_back(std::move(take));
}

void AppState::settleLotTakes(const std::string& orderId, bool committed) {
  bool held = false;
  std::erase_if(heldLotTakes_, [&](HeldLotTake& take) {
    if (take.orderId != orderId) return false;
    held = true;
    take.committed = true;
    return !committed;
  });
  // Rows a running watch read before the commit may still arrive: a new watch reads after it.
  if (held && committed && lotSyncTask) startWatchTask(lotSyncTask, &AppState::runLotSync);
}

}  // namespace dz::state
