/*
 * Filters orders by loading state and decides which ones a given stock can serve. The selection
 * sorts a copy of the orders, totals each order's needs on its own, and takes these from a running
 * remainder, so every order taken reduces what later ones can get. The functions share no state,
 * and only the sort changes its argument.
 */
#include "model/van_load_selection.h"

#include <algorithm>


namespace dz::model {

std::vector<Order> loadableDeliveryOrders(const std::vector<Order>& orders) {
  std::vector<Order> loadable;
  for (const auto& order : orders) {
    const bool open = order.status == OrderStatus::confirmed || order.status == OrderStatus::pending;
    const bool unloaded = !order.loadedLocationId || order.loadedLocationId->empty();
    if (order.fulfillmentMode == FulfillmentMode::delivery && open && unloaded) {
      loadable.push_back(order);
    }
  }
  return loadable;
}

std::vector<Order> ordersLoadedOnto(const std::vector<Order>& orders, std::string_view locationId) {
  std::vector<Order> loaded;
  // Without this an empty id would match orders whose loaded location is present but empty, which
  // count as not loaded.
  if (locationId.empty()) return loaded;
  for (const auto& order : orders) {
    if (order.loadedLocationId && canonicalEquals(*order.loadedLocationId, locationId)) {
      loaded.push_back(order);
    }
  }
  return loaded;
}

ProductQuantities totalQuantitiesByProduct(const std::vector<Order>& orders) {
  ProductQuantities totals;
  for (const auto& order : orders) {
    // A product seen for the first time starts at 0; canonically equivalent ids share one entry.
    for (const auto& item : order.items) totals[item.productId] += item.qty;
  }
  return totals;
}

void sortOrdersInPlace(std::vector<Order>& orders) {
  std::stable_sort(orders.begin(), orders.end(), [](const Order& a, const Order& b) {
    if (a.date != b.date) return a.date < b.date;
    return a.id < b.id;
  });
}

TextSet selectOrdersFittingStock(const std::vector<Order>& orders, const ProductQuantities& stock) {
  std::vector<Order> oldestFirst = orders;
  sortOrdersInPlace(oldestFirst);
  ProductQuantities remaining = stock;
  TextSet chosen;
  for (const auto& order : oldestFirst) {
    // Totalling first merges repeated products: lines of 5 and 1 of the same product are tested as
    // 6, not separately against the same stock.
    const ProductQuantities needed = totalQuantitiesByProduct({order});
    // An order without items needs nothing, so it fits and is chosen.
    const bool fits = std::all_of(needed.begin(), needed.end(), [&](const auto& need) {
      const auto available = remaining.find(need.first);
      return need.second <= (available == remaining.end() ? 0 : available->second);
    });
    if (!fits) continue;
    // Subtracted only once the whole order fits, so a skipped order holds back no stock.
    for (const auto& [productId, qty] : needed) remaining[productId] -= qty;
    chosen.insert(order.id);
  }
  return chosen;
}

}  // namespace dz::model
