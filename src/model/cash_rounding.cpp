#include "model/cash_rounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/money_sum.h"
#include "model/text_units.h"
#include "model/unicode_text.h"

namespace dz::model {

RoundingMode parseRoundingMode(std::string_view text) {
  if (text == "nearest") return RoundingMode::nearest;
  if (text == "up") return RoundingMode::up;
  if (text == "down") return RoundingMode::down;
  return RoundingMode::unknown;
}

RoundingMode roundingModeSetting(std::string_view setting) {
  const RoundingMode mode = parseRoundingMode(lowercased(trimWhitespaceAndNewlines(setting)));
  return mode == RoundingMode::unknown ? RoundingMode::nearest : mode;
}

double roundToIncrement(RoundingMode mode, double value, double increment) {
  // An infinite step (a synced REAL may hold one) is as meaningless as none: rounding to it
  // would turn every amount into NaN.
  if (!(increment > 0) || !std::isfinite(increment) || !std::isfinite(value)) return value;
  const double q = value / increment;
  // A step so fine that the count of steps overflows has nothing to round the value to.
  if (!std::isfinite(q)) return value;
  // A value a billionth of (|q| + 1) steps from a multiple counts as that multiple: decimal
  // steps are not exact in binary, and this absorbs what they leave of the division. That
  // tolerance grows with the amount, though, and reaches a whole step at a billion steps
  // (10,000,000 in 0.01 steps), where it would move an amount already on its step and lower an
  // amount in "up" (raise it in "down"). So it is held below half a thousandth, both of a step
  // and of the currency: an amount of up to three decimals that is off its step is at least a
  // thousandth away. Past about 10^12 steps the division itself errs by more, and the tolerance
  // follows its error (a few units in the last place of q). Below about 500,000 steps the bound
  // does not bind, so up and down round the amounts of an ordinary till exactly as they always
  // have.
  const double bound = 0.0005 * std::min(1.0, 1 / increment);
  const double divisionError = std::fabs(q) * 2 * std::numeric_limits<double>::epsilon();
  const double tolerance =
      std::min((std::fabs(q) + 1) * 0.000000001, std::max(bound, divisionError));
  double steps;
  switch (mode) {
    case RoundingMode::nearest: {
      // The same tolerance makes a half of it: 0.15 / 0.1 is 1.4999999999999998 in binary, and
      // rounding that as it stands would take a typed half step towards zero. A fraction within
      // the tolerance below a half is the half, and goes away from zero; every other fraction
      // rounds as std::round does.
      const double magnitude = std::fabs(q);
      const double whole = std::floor(magnitude);
      steps = std::copysign(magnitude - whole >= 0.5 - tolerance ? whole + 1 : whole, q);
      break;
    }
    case RoundingMode::up:
      steps = std::ceil(q - tolerance);
      break;
    default:
      steps = std::floor(q + tolerance);
      break;
  }
  // A step of a whole number of millionths (every step a tenant types) gives the multiple as an
  // exact count of millionths while that count fits a double's integers, and dividing it once
  // gives the double nearest the decimal. Cutting the binary product instead misses by a
  // millionth from about 10^9 up (0.1 × 27,607,327,042 scaled by a million lands on a half and
  // is cut to 2,760,732,704.200001), as the product's own error nears half a millionth.
  const double stepMicros = std::round(increment * 1000000);
  if (stepMicros >= 1 &&
      std::fabs(increment * 1000000 - stepMicros) <=
          4 * std::numeric_limits<double>::epsilon() * stepMicros) {
    const double micros = steps * stepMicros;
    if (std::fabs(micros) < 0x1p53) return micros / 1000000;
  }
  const double multiple = increment * steps;
  const double scaled = multiple * 1000000;
  // From 2^52 on, a double holds no fraction of a millionth to cut, and dividing back could only
  // move the multiple by a unit in its last place (past about 1e302 the scaling overflows).
  if (!(std::fabs(scaled) < 0x1p52)) return multiple;
  return std::round(scaled) / 1000000;
}

double cashRoundedTotal(double net, double requestedDiscount, double increment,
                        RoundingMode mode) {
  const double requested = std::isnan(requestedDiscount) ? 0.0 : requestedDiscount;
  const double clamped = std::min(std::max(requested, 0.0), net);
  const double rounded = roundToIncrement(mode, clamped, increment);
  const double applied = rounded >= 0 ? std::min(net, rounded) : std::min(net, 0.0);
  // The rest is the exact decimal difference: without a step it is the total as it stands, and
  // the binary one may sit a unit in its last place beside it (5.025 − 0.3 above 4.725, which
  // then shows as 4.73 where the stored order's 4.725 shows 4.72).
  const double total = roundToIncrement(mode, moneyDifference(net, applied), increment);
  const double ceiling = roundToIncrement(RoundingMode::down, net, increment);
  return std::min(ceiling, std::max(total, 0.0));
}

namespace {

// Totals are cut to six decimals; what two of them differ by below half a unit of the sixth
// decimal is what binary fractions leave of the subtraction that made one of them.
constexpr double kTotalsMatch = 0.0000005;

bool sameTotal(double a, double b) { return std::fabs(a - b) < kTotalsMatch; }

}  // namespace

double repDiscountOf(double net, double total, double increment, RoundingMode mode,
                     std::optional<double> recorded, std::optional<OrderAmounts> writeOff) {
  if (!(net > 0) || !std::isfinite(net) || !std::isfinite(total)) return 0;
  if (recorded && std::isfinite(*recorded) && *recorded >= 0) {
    const bool leftByWriteOff =
        writeOff && sameTotal(writeOff->net, net) && sameTotal(writeOff->total, total);
    if (leftByWriteOff || sameTotal(cashRoundedTotal(net, *recorded, increment, mode), total)) {
      return *recorded;
    }
  }
  if (!(increment > 0) || !std::isfinite(increment)) {
    const double given = moneyDifference(net, total);
    return given < kTotalsMatch ? 0.0 : given;
  }
  const auto totalFor = [&](double steps) {
    return cashRoundedTotal(net, steps * increment, increment, mode);
  };
  // The total falls as the discount grows; find the fewest steps that charge `total` or less.
  if (totalFor(0) < total + kTotalsMatch) return 0;
  double above = 0;                                   // charges more than `total`
  double atOrBelow = std::ceil(net / increment) + 1;  // charges 0: the whole net taken off
  // A step too fine to count in doubles rounds nothing that a discount could be told from.
  if (!(atOrBelow < 0x1p52)) return std::max(moneyDifference(net, total), 0.0);
  while (atOrBelow - above > 1) {
    const double middle = std::floor((above + atOrBelow) / 2);
    (totalFor(middle) < total + kTotalsMatch ? atOrBelow : above) = middle;
  }
  const double steps = sameTotal(totalFor(atOrBelow), total) ? atOrBelow : above;
  return roundToIncrement(RoundingMode::nearest, steps * increment, increment);
}

}  // namespace dz::model
