#pragma once
// The money of an order as the app state writes it: the cash-rounded total of a new order from
// its cart, the rounded total and stored discount of an edited order, and the test that tells
// whether an edit moved an order away from the payment that settled it. Pure functions; safe
// from any thread.
#include <cstdint>
#include <vector>

#include "model/cash_rounding.h"
#include "store/write_inputs.h"

namespace dz::state {

// Σ unitPrice × qty of `lines`, exact to the millionth (model::MoneySum).
double linesSubtotal(const std::vector<store::OrderItemWrite>& lines);

// The cash-rounded total of `net` after the rep's discount (model::cashRoundedTotal).
using model::cashRoundedTotal;

// One line of a new order: its quantity, the catalogue (list) price and the unit price charged.
struct PricedLine {
  std::int64_t qty = 0;
  double listPrice = 0;
  double unitPrice = 0;
};

// The totals of a new order: the sums of its lines' model::lineAmounts. A unit price above the
// list price prints as the unit price with no line discount; one below prints the list price
// with the difference as the line's discount.
struct PlacementTotals {
  double gross = 0;          // Σ max(list, unit) × qty: the receipt's subtotal
  double lineDiscounts = 0;  // Σ max(list − unit, 0) × qty
  double net = 0;            // gross − lineDiscounts
  double total = 0;          // what the customer pays: the receipt's total
  double orderDiscount = 0;  // net − total: the discount stored with the order
  double receiptDiscount = 0;  // lineDiscounts + orderDiscount: the receipt's discount
};

// The totals of `lines` with the cart's `requestedDiscount`, every sum and difference exact to
// the millionth (model::MoneySum), so the order and receipt discounts are exactly 0 where no
// discount is (a net of 15.35 against its rounded total 15.35, never 1.8e-15); any real discount
// is kept as computed, a cash-rounding remainder of any size included, so net − orderDiscount is
// the total charged. `currencyDecimals` plays no part in what is kept.
PlacementTotals placementTotals(const std::vector<PricedLine>& lines, double requestedDiscount,
                                double increment, model::RoundingMode mode,
                                std::int64_t currencyDecimals);

// The totals of an edited order.
struct EditTotals {
  double subtotal = 0;        // Σ unitPrice × qty
  double total = 0;           // the rounded total
  double storedDiscount = 0;  // subtotal − total: the discount written with the order
};

// The totals of the edited `lines` with the rep's own `discount` (not the order's stored
// discount, which also holds the old rounding remainder; see model::repDiscountOf): exactly the
// totals of a new order of those lines with that discount. The stored discount absorbs the new
// cash-rounding remainder, so subtotal − storedDiscount is the new total; noise is 0, as in
// placementTotals.
EditTotals editTotals(const std::vector<store::OrderItemWrite>& lines, double discount,
                      double increment, model::RoundingMode mode, std::int64_t currencyDecimals);

// The totals of a write-off: `residual`, the unpaid remainder of a payment the rep forgave,
// taken off an order whose total is `total` and on which the rep's own discount is
// `repDiscount`.
struct WriteOffTotals {
  double subtotal = 0;        // Σ unitPrice × qty
  double total = 0;           // the old total less exactly the residual
  double storedDiscount = 0;  // subtotal − total: the discount written with the order
  double repDiscount = 0;     // the rep's discount from now on: the old one plus the residual
};

// The totals of writing `residual` off the order of `lines`. No cash rounding: the customer owes
// exactly the residual less than before, whatever the rounding would make of a new order of
// those lines with the new rep discount. The total is kept within 0 … subtotal; the total and
// the rep's discount are cut to six decimals (the finest the app keeps), so what binary fractions
// leave of `total` − `residual` is not stored; noise is 0, as in placementTotals.
WriteOffTotals writeOffTotals(const std::vector<store::OrderItemWrite>& lines, double total,
                              double repDiscount, double residual);

// How far two amounts may differ and still count as the same payment.
inline constexpr double kPaymentMatchTolerance = 0.0001;

// True when a payment of `paidAmount` settled the order's old total exactly (within the
// tolerance) and the edited total no longer matches it, in either direction: the rep is then
// asked whether to adjust the payment.
bool editCallsForPaymentAdjust(double paidAmount, double oldTotal, double newTotal);

}  // namespace dz::state
