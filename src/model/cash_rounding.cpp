#include "model/cash_rounding.h"

#include <algorithm>
#include <cmath>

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
  const double tolerance = (std::fabs(q) + 1) * 0.000000001;
  double steps;
  switch (mode) {
    case RoundingMode::nearest:
      steps = std::round(q);
      break;
    case RoundingMode::up:
      steps = std::ceil(q - tolerance);
      break;
    default:
      steps = std::floor(q + tolerance);
      break;
  }
  const double multiple = increment * steps;
  const double scaled = multiple * 1000000;
  // Past about 1e302 the scaling overflows; such a multiple has no fraction left to cut.
  if (!std::isfinite(scaled)) return multiple;
  return std::round(scaled) / 1000000;
}

double cashRoundedTotal(double net, double requestedDiscount, double increment,
                        RoundingMode mode) {
  const double requested = std::isnan(requestedDiscount) ? 0.0 : requestedDiscount;
  const double clamped = std::min(std::max(requested, 0.0), net);
  const double rounded = roundToIncrement(mode, clamped, increment);
  const double applied = rounded >= 0 ? std::min(net, rounded) : std::min(net, 0.0);
  const double total = roundToIncrement(mode, net - applied, increment);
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
                     std::optional<double> recorded) {
  if (!(net > 0) || !std::isfinite(net) || !std::isfinite(total)) return 0;
  if (recorded && std::isfinite(*recorded) && *recorded >= 0 &&
      sameTotal(cashRoundedTotal(net, *recorded, increment, mode), total)) {
    return *recorded;
  }
  if (!(increment > 0) || !std::isfinite(increment)) {
    const double given = net - total;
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
  if (!(atOrBelow < 0x1p52)) return std::max(net - total, 0.0);
  while (atOrBelow - above > 1) {
    const double middle = std::floor((above + atOrBelow) / 2);
    (totalFor(middle) < total + kTotalsMatch ? atOrBelow : above) = middle;
  }
  const double steps = sameTotal(totalFor(atOrBelow), total) ? atOrBelow : above;
  return roundToIncrement(RoundingMode::nearest, steps * increment, increment);
}

}  // namespace dz::model
