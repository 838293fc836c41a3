// Sale planning as the app state offers it: plans from the lot mirror, with the stored
// sources of an order read from the store first.
#include "state/app_state.h"
#include "state/sale_planning.h"

namespace dz::state {
namespace {

constexpr const char* kNoStockSource = "حدّد موقع المصدر للمخزون";

// A source map read from the store; a failed read counts as an order without recorded
// sources, and planning goes on from what else it knows.
boost::asio::awaitable<store::ProductLocations> sourcesOrEmpty(
    boost::asio::awaitable<store::ProductLocations> read) {
  try {
    co_return co_await std::move(read);
  } catch (...) {
    co_return store::ProductLocations{};
  }
}

}  // namespace

store::SaleLinePlan AppState::planLineSale(const std::string& productId,
                                           const std::string& locationId, std::int64_t qty,
                                           const std::string& orderId) const {
  return state::planLineSale(inventoryLots.get(), productId, locationId, qty, orderId);
}

boost::asio::awaitable<std::optional<std::vector<store::SaleLinePlan>>>
AppState::planStoredOrderSale(model::Order order) {
  const auto self = shared_from_this();
  const auto saleSources = co_await sourcesOrEmpty(store->orderSaleSources(order.id));
  const auto lineSources = co_await sourcesOrEmpty(store->orderLineSources(order.id));
  // The mirror is read only now, after both reads, so the plan reflects it at this moment.
  auto plans = planStoredOrderLines(order, saleSources, lineSources, inventoryLots.get());
  if (!plans) showToast(kNoStockSource);
  co_return plans;
}

}  // namespace dz::state
