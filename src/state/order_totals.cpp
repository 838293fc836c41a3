/*
 * Turns order lines into the figures stored with an order and printed on its receipt. Sums go
 * through model::MoneySum and differences through model::moneyDifference. New and edited orders
 * share one path: sum the lines, cash-round the result after the discount, then take the order's
 * discount as the gap to that total. A write-off skips the rounding and subtracts the residual
 * directly.
 */
#include "state/order_totals.h"

#include <algorithm>
#include <cmath>

#include "model/line_amounts.h"
#include "model/money_sum.h"
#include "model/number_format.h"

namespace dz::state {

double linesSubtotal(const std::vector<store::OrderItemWrite>& lines) {
  model::MoneySum subtotal;
  for (const store::OrderItemWrite& line : lines) subtotal.addTimes(line.unitPrice, line.qty);
  return subtotal.value();
}

PlacementTotals placementTotals(const std::vector<PricedLine>& lines, double requestedDiscount,
                                double increment, model::RoundingMode mode,
                                std::int64_t /*currencyDecimals*/) {
  PlacementTotals totals;
  model::MoneySum gross;
  model::MoneySum lineDiscounts;
  for (const PricedLine& line : lines) {
    const model::LineAmounts amounts = model::lineAmounts(line.listPrice, line.unitPrice, line.qty);
    gross.add(amounts.gross);
    lineDiscounts.add(amounts.discount);
  }
  // Both sums are read before the last step adds the order discount into the lineDiscounts
  // accumulator; reading totals.lineDiscounts after that would count the order discount twice.
  totals.gross = gross.value();
  totals.lineDiscounts = lineDiscounts.value();
  totals.net = model::moneyDifference(totals.gross, totals.lineDiscounts);
  totals.total = cashRoundedTotal(totals.net, requestedDiscount, increment, mode);
  // Taken from the rounded total, not from requestedDiscount, so it includes the rounding: net 100
  // less 7.3, rounded to 92.5, gives 7.5.
  totals.orderDiscount = model::zeroIfNoise(model::moneyDifference(totals.net, totals.total));
  totals.receiptDiscount =
      model::zeroIfNoise(lineDiscounts.add(totals.orderDiscount).value());
  return totals;
}

EditTotals editTotals(const std::vector<store::OrderItemWrite>& lines, double discount,
                      double increment, model::RoundingMode mode,
                      std::int64_t /*currencyDecimals*/) {
  EditTotals totals;
  totals.subtotal = linesSubtotal(lines);
  totals.total = cashRoundedTotal(totals.subtotal, discount, increment, mode);
  totals.storedDiscount = model::zeroIfNoise(model::moneyDifference(totals.subtotal, totals.total));
  return totals;
}

WriteOffTotals writeOffTotals(const std::vector<store::OrderItemWrite>& lines, double total,
                              double repDiscount, double residual) {
  WriteOffTotals totals;
  totals.subtotal = linesSubtotal(lines);
  // The upper bound is kept at 0 or more because std::clamp is undefined when it lies below the
  // lower one.
  totals.total = std::clamp(model::moneyDifference(total, residual), 0.0,
                            std::max(totals.subtotal, 0.0));
  totals.storedDiscount = model::zeroIfNoise(model::moneyDifference(totals.subtotal, totals.total));
  totals.repDiscount = std::max(model::MoneySum().add(repDiscount).add(residual).value(), 0.0);
  return totals;
}

bool editCallsForPaymentAdjust(double paidAmount, double oldTotal, double newTotal) {
  // The first test includes the tolerance and the second excludes it, so a difference of exactly
  // the tolerance still counts as a match in both.
  return std::fabs(paidAmount - oldTotal) <= kPaymentMatchTolerance &&
         std::fabs(newTotal - paidAmount) > kPaymentMatchTolerance;
}

}  // namespace dz::state
