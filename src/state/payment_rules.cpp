#include "state/payment_rules.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "model/money_sum.h"
#include "model/number_format.h"
#include "model/registries.h"

namespace dz::state {

namespace {

// Units of each product at each price; nullopt when a price is not a finite number.
std::optional<std::map<std::pair<std::string, double>, std::int64_t>> unitsByPrice(
    const std::vector<store::OrderItemWrite>& lines) {
  std::map<std::pair<std::string, double>, std::int64_t> units;
  for (const store::OrderItemWrite& line : lines) {
    if (!std::isfinite(line.unitPrice)) return std::nullopt;
    if (line.qty != 0) units[{line.productId, line.unitPrice}] += line.qty;
  }
  return units;
}

bool sameAmount(double a, double b) { return std::fabs(a - b) < model::kAmountNoise; }

}  // namespace

std::optional<double> forgivenessResidual(const model::Order& order, double amount) {
  // An order whose amounts cannot be read has no remainder to forgive.
  const std::optional<double> total = order.total();
  if (!total) return std::nullopt;
  const double residual = model::moneyDifference(*total, amount);
  if (residual > kForgivenessFloor && residual <= kForgivenessCeiling) return residual;
  return std::nullopt;
}

std::optional<std::vector<store::OrderItemWrite>> forgivenessLines(const model::Order& order) {
  const auto& catalogue = model::catalogProductIndex();
  std::vector<store::OrderItemWrite> lines;
  lines.reserve(order.items.size());
  for (const auto& item : order.items) {
    std::optional<double> price = 0.0;
    if (item.unreadable) {
      price.reset();
    } else if (item.unitPrice) {
      price = item.unitPrice;
    } else if (const auto found = catalogue.find(item.productId); found != catalogue.end()) {
      price = found->second.price;
    }
    if (!price) return std::nullopt;
    lines.push_back({item.productId, item.qty, *price, item.note});
  }
  return lines;
}

std::optional<EditTotals> editTotalsKeptFromWriteOff(
    const model::Order& order, const std::vector<store::OrderItemWrite>& lines, double discount,
    const std::optional<model::RecordedRepDiscount>& recorded) {
  if (!recorded || !recorded->writeOff) return std::nullopt;
  const model::OrderAmounts& left = *recorded->writeOff;
  // The order has moved on since the write-off (an edit elsewhere, a sync) or the rep has
  // changed the discount: nothing of the write-off is kept.
  const std::optional<double> subtotal = order.subtotal();
  const std::optional<double> total = order.total();
  if (!subtotal || !total || !sameAmount(left.net, *subtotal) || !sameAmount(left.total, *total) ||
      !sameAmount(discount, recorded->discount)) {
    return std::nullopt;
  }
  const auto edited = unitsByPrice(lines);
  const auto ownLines = forgivenessLines(order);
  if (!edited || !ownLines || edited != unitsByPrice(*ownLines)) return std::nullopt;
  EditTotals totals;
  totals.subtotal = linesSubtotal(lines);
  totals.total = left.total;
  totals.storedDiscount = model::zeroIfNoise(model::moneyDifference(totals.subtotal, totals.total));
  return totals;
}

}  // namespace dz::state
