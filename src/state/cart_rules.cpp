#include "state/cart_rules.h"

#include <algorithm>
#include <set>

namespace dz::state {

std::map<std::string, double> lastSoldPrices(const std::vector<model::Order>& orders) {
  std::vector<const model::Order*> sold;
  for (const model::Order& order : orders) {
    if (order.status == model::OrderStatus::delivered ||
        order.status == model::OrderStatus::confirmed) {
      sold.push_back(&order);
    }
  }
  std::stable_sort(sold.begin(), sold.end(), [](const model::Order* a, const model::Order* b) {
    if (a->date != b->date) return a->date > b->date;
    return a->id > b->id;
  });

  std::map<std::string, double> prices;
  std::set<std::string> unknown;  // products whose latest sale is an unreadable line
  for (const model::Order* order : sold) {
    std::set<std::string> seenInOrder;
    for (const model::OrderItem& item : order->items) {
      if (!seenInOrder.insert(item.productId).second) continue;
      if (item.unreadable) {
        // The latest sale of the product cannot be read: its price is unknown, and an older
        // sale's price is not the last one.
        unknown.insert(item.productId);
      } else if (item.unitPrice && !prices.contains(item.productId) &&
                 !unknown.contains(item.productId)) {
        prices.emplace(item.productId, *item.unitPrice);
      }
    }
  }
  return prices;
}

double newLinePrice(double list, std::optional<double> lastSold, std::optional<double> minimum) {
  if (!lastSold) return list;
  if (minimum && *lastSold <= *minimum) return *minimum;
  return *lastSold;
}

std::vector<store::CartLine> sortedCartLines(const std::map<std::string, std::int64_t>& cart) {
  // The map already runs by product id in byte order, which is the text order of the ids.
  std::vector<store::CartLine> lines;
  for (const auto& [productId, qty] : cart) {
    if (qty >= 1) lines.push_back({productId, qty});
  }
  return lines;
}

std::string clampOrderDate(const std::string& day, const std::string& today,
                           std::string_view timeZone) {
  const std::string low = model::addDaysToDayString(today, -30, timeZone);
  const std::string high = model::addDaysToDayString(today, 30, timeZone);
  if (day < low) return low;
  if (day > high) return high;
  return day;
}

}  // namespace dz::state
