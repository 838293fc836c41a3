// Sale planning on the app state: the plan of a new order's line and of a stored order, from
// the lot mirror and the sources the store recorded.
#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/sale_planning.h"

namespace dz::state {
namespace asio = boost::asio;

namespace {

std::vector<std::string> orderProducts(const model::Order& order) {
  std::vector<std::string> products;
  products.reserve(order.items.size());
  for (const model::OrderItem& item : order.items) products.push_back(item.productId);
  return products;
}

}  // namespace

store::SaleLinePlan AppState::planLineSale(const std::string& productId,
                                           const std::string& locationId, std::int64_t qty,
                                           const std::string& orderId) const {
  return state::planLineSale(lotsForPlanning({productId}), productId, locationId, qty, orderId);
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
      planStoredOrderLines(order, saleSources, lineSources, lotsForPlanning(orderProducts(order)));
  if (!plan) showToast(kToastChooseStockSource);
  co_return plan;
}

std::vector<store::InventoryLotRow> AppState::lotsForPlanning() const {
  return lotsForPlanning(nullptr);
}

std::vector<store::InventoryLotRow> AppState::lotsForPlanning(
    const std::vector<std::string>& productIds) const {
  const std::unordered_set<std::string_view> wanted(productIds.begin(), productIds.end());
  return lotsForPlanning(&wanted);
}

std::vector<store::InventoryLotRow> AppState::lotsForPlanning(
    const std::unordered_set<std::string_view>* productIds) const {
  // What the held takes still hold of each lot, summed once, so the mirror is walked once
  // whatever the number of holds. Slices take at least one unit each, so subtracting the sum and
  // clamping at zero leaves what subtracting them one by one would.
  std::unordered_map<std::string_view, std::int64_t> held;
  for (const HeldLotTake& take : heldLotTakes_) {
    for (const store::LotConsumptionSlice& slice : take.slices) held[slice.lotId] += slice.qty;
  }
  std::vector<store::InventoryLotRow> lots;
  // The mirror keeps a product's lots together, so the answer for one row mostly holds for the
  // next: a comparison instead of a hash per lot.
  const std::string* lastProduct = nullptr;
  bool lastWanted = false;
  for (const store::InventoryLotRow& row : inventoryLots.get()) {
    if (productIds) {
      if (!lastProduct || row.productId != *lastProduct) {
        lastProduct = &row.productId;
        lastWanted = productIds->contains(row.productId);
      }
      if (!lastWanted) continue;
    }
    store::InventoryLotRow& lot = lots.emplace_back(row);
    if (const auto taken = held.find(lot.id); taken != held.end()) {
      lot.qtyRemaining = std::max<std::int64_t>(lot.qtyRemaining - taken->second, 0);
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
