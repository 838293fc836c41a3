#include "ui/order/cart_totals.h"

#include <algorithm>
#include <limits>

#include "model/cash_rounding.h"
#include "model/money_sum.h"
#include "model/number_format.h"
#include "model/registries.h"

namespace dz::ui {

CartTotals cartTotals(const std::vector<PricedCartLine>& lines, double discount,
                      const model::TenantSettings& tenant) {
  CartTotals totals;
  model::MoneySum gross;
  model::MoneySum perLine;
  for (const PricedCartLine& line : lines) {
    gross.addTimes(std::max(line.catalog, line.effective), line.qty);
    perLine.addTimes(std::max(model::moneyDifference(line.catalog, line.effective), 0.0),
                     line.qty);
  }
  totals.gross = gross.value();
  totals.perLine = perLine.value();
  totals.net = model::moneyDifference(totals.gross, totals.perLine);
  totals.total = model::cashRoundedTotal(totals.net, discount, tenant.roundingIncrement,
                                         model::roundingModeSetting(tenant.roundingMode));
  // What floating point leaves of a net that the rounding kept whole is no discount; a real
  // remainder of any size is, as it is stored with the order.
  totals.orderLevel = model::zeroIfNoise(model::moneyDifference(totals.net, totals.total));
  totals.pooled = perLine.add(totals.orderLevel).value();
  return totals;
}

std::vector<PricedCartLine> pricedLines(const store::CartBackend& cart) {
  const auto& products = model::catalogProductIndex();
  std::vector<PricedCartLine> priced;
  for (const store::CartLine& line : cart.lines()) {
    const auto product = products.find(line.productId);
    const double catalog = product == products.end() ? 0.0 : product->second.price;
    priced.push_back({catalog, cart.effectivePrice(line.productId, catalog), line.qty});
  }
  return priced;
}

std::int64_t totalQuantity(const std::vector<store::CartLine>& lines) {
  std::int64_t units = 0;
  for (const store::CartLine& line : lines) {
    if (__builtin_add_overflow(units, line.qty, &units)) {
      return line.qty > 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
    }
  }
  return units;
}

}  // namespace dz::ui
