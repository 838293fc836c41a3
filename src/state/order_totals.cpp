#include "state/order_totals.h"

#include <algorithm>
#include <cmath>

#include "model/number_format.h"

namespace dz::state {

PlacementTotals placementTotals(const std::vector<PricedLine>& lines, double requestedDiscount,
                                double increment, model::RoundingMode mode,
                                std::int64_t /*currencyDecimals*/) {
  PlacementTotals totals;
  for (const PricedLine& line : lines) {
    const double qty = static_cast<double>(line.qty);
    totals.gross += std::max(line.listPrice, line.unitPrice) * qty;
    totals.lineDiscounts += std::max(line.listPrice - line.unitPrice, 0.0) * qty;
  }
  totals.net = totals.gross - totals.lineDiscounts;
  totals.total = cashRoundedTotal(totals.net, requestedDiscount, increment, mode);
  totals.orderDiscount = model::zeroIfNoise(totals.net - totals.total);
  totals.receiptDiscount = model::zeroIfNoise(totals.lineDiscounts + totals.orderDiscount);
  return totals;
}

EditTotals editTotals(const std::vector<store::OrderItemWrite>& lines, double discount,
                      double increment, model::RoundingMode mode,
                      std::int64_t /*currencyDecimals*/) {
  EditTotals totals;
  for (const store::OrderItemWrite& line : lines) {
    totals.subtotal += line.unitPrice * static_cast<double>(line.qty);
  }
  totals.total = cashRoundedTotal(totals.subtotal, discount, increment, mode);
  totals.storedDiscount = model::zeroIfNoise(totals.subtotal - totals.total);
  return totals;
}

namespace {

// `value` cut to six decimals, halves away from zero; a value too large to hold a sixth decimal
// passes unchanged.
double toMillionths(double value) {
  const double scaled = value * 1000000;
  if (!(std::fabs(scaled) < 0x1p52)) return value;
  return std::round(scaled) / 1000000;
}

}  // namespace

WriteOffTotals writeOffTotals(const std::vector<store::OrderItemWrite>& lines, double total,
                              double repDiscount, double residual) {
  WriteOffTotals totals;
  for (const store::OrderItemWrite& line : lines) {
    totals.subtotal += line.unitPrice * static_cast<double>(line.qty);
  }
  totals.total = std::clamp(toMillionths(total - residual), 0.0, std::max(totals.subtotal, 0.0));
  totals.storedDiscount = model::zeroIfNoise(totals.subtotal - totals.total);
  totals.repDiscount = std::max(toMillionths(repDiscount + residual), 0.0);
  return totals;
}

bool editCallsForPaymentAdjust(double paidAmount, double oldTotal, double newTotal) {
  return std::fabs(paidAmount - oldTotal) <= kPaymentMatchTolerance &&
         std::fabs(newTotal - paidAmount) > kPaymentMatchTolerance;
}

}  // namespace dz::state
