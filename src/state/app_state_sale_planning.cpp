// Sale planning on the app state: the plan of a new order's line and of a stored order, from
// the lot mirror and the sources the store recorded.
#include "state/app_state.h"
#include "state/order_texts.h"
#include "state/sale_planning.h"

namespace dz::state {
namespace asio = boost::asio;

store::SaleLinePlan AppState::planLineSale(const std::string& productId,
                                           const std::string& locationId, std::int64_t qty,
                                           const std::string& orderId) const {
  return state::planLineSale(inventoryLots.get(), productId, locationId, qty, orderId);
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
      planStoredOrderLines(order, saleSources, lineSources, inventoryLots.get());
  if (!plan) showToast(kToastChooseStockSource);
  co_return plan;
}

}  // namespace dz::state
