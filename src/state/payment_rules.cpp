#include "state/payment_rules.h"

#include "model/registries.h"

namespace dz::state {

std::optional<double> forgivenessResidual(const model::Order& order, double amount) {
  const double residual = order.total() - amount;
  if (residual > kForgivenessFloor && residual <= kForgivenessCeiling) return residual;
  return std::nullopt;
}

std::vector<store::OrderItemWrite> forgivenessLines(const model::Order& order) {
  const auto& catalogue = model::catalogProductIndex();
  std::vector<store::OrderItemWrite> lines;
  lines.reserve(order.items.size());
  for (const auto& item : order.items) {
    double price = 0;
    if (item.unitPrice) {
      price = *item.unitPrice;
    } else if (const auto found = catalogue.find(item.productId); found != catalogue.end()) {
      price = found->second.price;
    }
    lines.push_back({item.productId, item.qty, price, item.note});
  }
  return lines;
}

}  // namespace dz::state
