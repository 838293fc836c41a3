#include "model/cash_rounding.h"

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

}  // namespace dz::model
