#include "state/order_totals.h"

#include <algorithm>
#include <cmath>

namespace dz::state {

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
                                double increment, model::RoundingMode mode) {
  PlacementTotals totals;
  for (const PricedLine& line : lines) {
    const double qty = static_cast<double>(line.qty);
    totals.gross += std::max(line.listPrice, line.unitPrice) * qty;
    totals.lineDiscounts += std::max(line.listPrice - line.unitPrice, 0.0) * qty;
  }
  totals.net = totals.gross - totals.lineDiscounts;
  totals.total = cashRoundedTotal(totals.net, requestedDiscount, increment, mode);
  totals.orderDiscount = totals.net - totals.total;
  totals.receiptDiscount = totals.lineDiscounts + totals.orderDiscount;
  return totals;
}

EditTotals editTotals(const std::vector<store::OrderItemWrite>& lines, double discount,
                      double increment, model::RoundingMode mode) {
  EditTotals totals;
  for (const store::OrderItemWrite& line : lines) {
    totals.subtotal += line.unitPrice * static_cast<double>(line.qty);
  }
  totals.total = cashRoundedTotal(totals.subtotal, discount, increment, mode);
  totals.storedDiscount = totals.subtotal - totals.total;
  return totals;
}

bool editCallsForPaymentAdjust(double paidAmount, double oldTotal, double newTotal) {
  return std::fabs(paidAmount - oldTotal) <= kPaymentMatchTolerance &&
         std::fabs(newTotal - paidAmount) > kPaymentMatchTolerance;
}

}  // namespace dz::state
