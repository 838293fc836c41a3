#pragma once
// Cash rounding: amounts rounded to a coin or note step of the tenant's currency, in one of
// three directions. The tenant settings hold the step (`roundingIncrement`, 0 for none) and
// the direction as text (`roundingMode`). Pure functions, safe from any thread.
#include <optional>
#include <string_view>

namespace dz::model {

// Direction of cash rounding. The numeric values are those the parser has always returned.
enum class RoundingMode {
  nearest = 0,
  up = 1,
  down = 2,
  unknown = 3,  // any other text; callers treat it as nearest
};

// The mode named exactly by `text` ("nearest", "up", "down"), case-sensitive and untrimmed;
// unknown for any other text. Callers lower-case the setting first.
RoundingMode parseRoundingMode(std::string_view text);

// The direction a tenant's `roundingMode` setting names once trimmed of white space and line
// breaks and lower-cased: up or down, and nearest for every other text.
RoundingMode roundingModeSetting(std::string_view setting);

// `value` rounded to a multiple of `increment` in the given direction (nearest: halves away
// from zero; up: ceiling; down and any other mode: floor). A value within (|q| + 1) · 1e-9 steps
// of a multiple, but never more than half a thousandth of a step or of the currency (past
// about 10^12 steps, a few units in the last place of q), is treated as that multiple, so
// decimal steps never move a value that already lies on one, however large; in nearest, a value
// within the same tolerance of a half step is that half, so a typed half step (0.15 in 0.1
// steps, whose quotient binary leaves just below 1.5) goes away from zero. The result is cut to
// 6 decimals (halves away from zero) to drop the noise of the final multiplication; for a step
// of whole millionths it is the double nearest the decimal multiple up to 2^53 millionths. A
// non-positive, NaN or infinite increment, a non-finite value, or a step so fine that the count
// of steps overflows returns `value` unchanged. Never fails.
double roundToIncrement(RoundingMode mode, double value, double increment);

// The total a customer pays for `net` after asking for `requestedDiscount`, with cash rounding
// to `increment` in `mode` (an increment ≤ 0 rounds nothing). The discount is cut to 0 … net
// (a NaN counts as 0) and rounded in `mode`; the rest is rounded in `mode`, never below 0 and
// never above net rounded down to the increment, so rounding can lower a total but never raise
// it past what the lines are worth. The order discount stored with an order is net − this
// total: the rep's discount together with the rounding remainder.
double cashRoundedTotal(double net, double requestedDiscount, double increment,
                        RoundingMode mode);

// An order's lines' worth and the total charged for them.
struct OrderAmounts {
  double net = 0;
  double total = 0;
};

// What a device recorded of the rep's discount on an order (the local table
// `order_rep_discounts`): the discount and, when a write-off wrote the record, the amounts the
// write-off left the order with (see repDiscountOf).
struct RecordedRepDiscount {
  double discount = 0;
  std::optional<OrderAmounts> writeOff;
};

// The discount the rep gave on an order whose lines are worth `net` and whose stored total is
// `total` (net − its stored discount), so that an edit starts from the rep's own discount and
// not from the rounding remainder the stored discount also holds.
//
// `recorded`, the discount this device wrote for the order when it placed or last edited it,
// is taken as it is when it still gives `total` under today's rounding; a record the stored
// amounts contradict (the order was changed elsewhere, the rounding setting changed) is not
// trusted. A record written by a write-off (a payment's unpaid remainder forgiven) comes with
// `writeOff`, the amounts the write-off left: it lowered the total by exactly what was forgiven,
// which a new order with the rep's discount need not charge (rounding up, 151.307 less 3.3 is
// charged 148.01 in 0.005 steps, where 151.305 less a forgiven 3.3 leaves 148.005), so such a
// record is taken while the order still holds those amounts, and checked as any other once it
// does not. Otherwise the discount is recovered from the amounts alone:
// - without rounding, the stored discount is all the rep's (net − total, never below 0);
// - with rounding, a discount only matters in whole increments, and the stored amounts cannot
//   tell apart the discounts that lead to the same total (on a net of 2.23 in 0.05 steps, none
//   and 0.05 both charge 2.20). The result is the smallest multiple of the increment that
//   charges exactly `total`, so no discount is ever credited that the stored total does not
//   show; when no multiple charges it (the order was rounded under other settings or by
//   another client), the largest multiple that charges more than `total`, so an edit never
//   takes off more than the stored order did.
// Never negative; 0 for a net that is not above 0 or amounts that are not finite.
double repDiscountOf(double net, double total, double increment, RoundingMode mode,
                     std::optional<double> recorded = std::nullopt,
                     std::optional<OrderAmounts> writeOff = std::nullopt);

}  // namespace dz::model
