#include "state/order_totals.h"

#include <algorithm>
#include <cmath>

#include "model/number_format.h"

namespace dz::state {
namespace {

// A discount that reads zero at the tenant's decimals is stored, sent and printed as 0.
double withoutNoise(double amount, std::int64_t currencyDecimals) {
  return model::zeroIfBelowPrecision(
      amount, static_cast<int>(std::clamp<std::int64_t>(currencyDecimals, 0, 6)));
}

}  // namespace

double cashRoundedTotal(double net, double requestedDiscount, double increment,
                        model::RoundingMode mode) {
  const double requested = std::isnan(requestedDiscount) ? 0.0 : requestedDiscount;
  const double clamped = std::min(std::max(requested, 0.0), net);
  const double rounded = model::roundToIncrement(mode, clamped, increment);
  const double applied = rounded >= 0 ? std::min(net, rounded) : std::min(net, 0.0);
  const double total = model::roundToIncrement(mode, net - applied, increment);
  const double ceiling = model::roundToIncrement(model::RoundingMode::down, net, increment);
  return std::min(ceiling, std::max(total, 0.0));
}

PlacementTotals placementTotals(const std::vector<PricedLine>& lines, double requestedDiscount,
                                double increment, model::RoundingMode mode,
                                std::int64_t currencyDecimals) {
  PlacementTotals totals;
  for (const PricedLine& line : lines) {
    const double qty = static_cast<double>(line.qty);
    totals.gross += std::max(line.listPrice, line.unitPrice) * qty;
    totals.lineDiscounts += std::max(line.listPrice - line.unitPrice, 0.0) * qty;
  }
  totals.net = totals.gross - totals.lineDiscounts;
  totals.total = cashRoundedTotal(totals.net, requestedDiscount, increment, mode);
  totals.orderDiscount = withoutNoise(totals.net - totals.total, currencyDecimals);
  totals.receiptDiscount =
      withoutNoise(totals.lineDiscounts + totals.orderDiscount, currencyDecimals);
  return totals;
}

EditTotals editTotals(const std::vector<store::OrderItemWrite>& lines, double discount,
                      double increment, model::RoundingMode mode, std::int64_t currencyDecimals) {
  EditTotals totals;
  for (const store::OrderItemWrite& line : lines) {
    totals.subtotal += line.unitPrice * static_cast<double>(line.qty);
  }
  totals.total = cashRoundedTotal(totals.subtotal, discount, increment, mode);
  totals.storedDiscount = withoutNoise(totals.subtotal - totals.total, currencyDecimals);
  return totals;
}

bool editCallsForPaymentAdjust(double paidAmount, double oldTotal, double newTotal) {
  return std::fabs(paidAmount - oldTotal) <= kPaymentMatchTolerance &&
         std::fabs(newTotal - paidAmount) > kPaymentMatchTolerance;
}

}  // namespace dz::state
