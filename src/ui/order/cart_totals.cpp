/*
 * Prices the cart's lines and adds them up for the footer. pricedLines joins each line with its
 * catalogue and effective price, cartTotals passes the result with the discount and the tenant's
 * settings to the placement calculation, and totalQuantity sums the units on its own.
 */
#include "ui/order/cart_totals.h"

#include <limits>

#include "model/cash_rounding.h"
#include "model/registries.h"
#include "state/order_totals.h"

namespace dz::ui {

CartTotals cartTotals(const std::vector<PricedCartLine>& lines, double discount,
                      const model::TenantSettings& tenant) {
  // The footer shows what placing the cart will charge: the placement's own totals.
  std::vector<state::PricedLine> priced;
  priced.reserve(lines.size());
  for (const PricedCartLine& line : lines) {
    // The fields are filled by position: here the quantity comes first, in PricedCartLine last.
    priced.push_back({line.qty, line.catalog, line.effective});
  }
  const state::PlacementTotals placed =
      state::placementTotals(priced, discount, tenant.roundingIncrement,
                             model::roundingModeSetting(tenant.roundingMode),
                             tenant.currencyDecimals);
  CartTotals totals;
  totals.gross = placed.gross;
  totals.perLine = placed.lineDiscounts;
  totals.net = placed.net;
  totals.orderLevel = placed.orderDiscount;
  totals.pooled = placed.receiptDiscount;
  totals.total = placed.total;
  return totals;
}

// A product missing from the catalogue counts as 0, so the line adds only its own price, if it has
// one.
std::vector<PricedCartLine> pricedLines(const store::CartBackend& cart) {
  const auto& products = model::catalogProductIndex();
  std::vector<PricedCartLine> priced;
  for (const store::CartLine& line : cart.lines()) {
    const auto product = products.find(line.productId);
    // A price the store could not read is NaN here, so no total made of it is an amount.
    const double catalog =
        product == products.end()
            ? 0.0
            : product->second.price.value_or(std::numeric_limits<double>::quiet_NaN());
    priced.push_back({catalog, cart.effectivePrice(line.productId, catalog), line.qty});
  }
  return priced;
}

std::int64_t totalQuantity(const std::vector<store::CartLine>& lines) {
  std::int64_t units = 0;
  for (const store::CartLine& line : lines) {
    // An overflow can only go the way of the line's sign, which picks the end to return. Later
    // lines are not added, so 2^62 + 2^62 gives the maximum.
    if (__builtin_add_overflow(units, line.qty, &units)) {
      return line.qty > 0 ? std::numeric_limits<std::int64_t>::max()
                          : std::numeric_limits<std::int64_t>::min();
    }
  }
  return units;
}

}  // namespace dz::ui
