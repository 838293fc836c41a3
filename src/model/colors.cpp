/*
 * Computes sRGB colours from OKLCH values and serves the fixed palette built from them. oklchColor
 * turns chroma and hue into two Cartesian axes, passes through cone-like responses to linear RGB,
 * and toDisplayChannel clamps and encodes each channel. The palette functions are stamped out by
 * one macro, and each keeps its own colour after the first call.
 */
#include "model/colors.h"

#include <cmath>
#include <numbers>

namespace dz::model {

namespace {

// Clamping comes before encoding, so pow never sees a negative base. An input of 1 gives 1.055 -
// 0.055 = 1, and 0 takes the linear branch and stays 0.
double toDisplayChannel(double linear) {
  double x = std::isnan(linear) ? 1 : std::fmin(linear, 1);
  if (x < 0) x = 0;
  if (x <= 0.0031308) return 12.92 * x;
  return 1.055 * std::pow(x, 0.4166666666666667) - 0.055;
}

}  // namespace

DisplayColor oklchColor(double l, double c, double h, double opacity) {
  const double hue = h * std::numbers::pi / 180;
  const double a = c * std::cos(hue);
  const double b = c * std::sin(hue);

  const double lp = l + 0.3963377774 * a + 0.2158037573 * b;
  const double mp = l - 0.1055613458 * a - 0.0638541728 * b;
  const double sp = l - 0.0894841775 * a - 1.2914855480 * b;
  // Oklab stores cube roots, which cubing undoes; multiplying also keeps the sign of a negative
  // value.
  const double l3 = lp * lp * lp;
  const double m3 = mp * mp * mp;
  const double s3 = sp * sp * sp;

  // Each row's factors add up to 1, so zero chroma gives equal channels: l = 1 yields 1, 1, 1,
  // which is white. Strong chroma can push a channel below 0 or above 1.
  const double red = 4.0767416621 * l3 - 3.3077115913 * m3 + 0.2309699292 * s3;
  const double green = -1.2684380046 * l3 + 2.6097574011 * m3 - 0.3413193965 * s3;
  const double blue = -0.0041960863 * l3 - 0.7034186147 * m3 + 1.7076147010 * s3;

  return {toDisplayChannel(red), toDisplayChannel(green), toDisplayChannel(blue), opacity};
}

namespace palette {

// A function-local static is initialised once even with concurrent first calls, and the returned
// reference stays valid until the program's statics are destroyed.
#define DZ_PALETTE_COLOR(name, l, c, h)        \
  const DisplayColor& name() {                 \
    static const DisplayColor color = oklchColor(l, c, h); \
    return color;                              \
  }

// The digits in a name are the decimals of its lightness, as in 985 for 0.985, except 100 for 1;
// neutral96b differs from neutral96 only in chroma.
DZ_PALETTE_COLOR(neutral100, 1, 0, 0)
DZ_PALETTE_COLOR(neutral99, 0.99, 0.003, 80)
DZ_PALETTE_COLOR(neutral985, 0.985, 0.005, 80)
DZ_PALETTE_COLOR(neutral96, 0.96, 0.006, 80)
DZ_PALETTE_COLOR(neutral96b, 0.96, 0.007, 80)
DZ_PALETTE_COLOR(neutral93, 0.93, 0.008, 80)
DZ_PALETTE_COLOR(neutral91, 0.91, 0.008, 80)
DZ_PALETTE_COLOR(neutral88, 0.88, 0.01, 80)
DZ_PALETTE_COLOR(neutral78, 0.78, 0.012, 80)
DZ_PALETTE_COLOR(neutral72, 0.72, 0.01, 80)
DZ_PALETTE_COLOR(neutral62, 0.62, 0.012, 80)
DZ_PALETTE_COLOR(neutral50, 0.5, 0.013, 80)
DZ_PALETTE_COLOR(neutral28, 0.28, 0.01, 80)
DZ_PALETTE_COLOR(neutral18, 0.18, 0.008, 80)
DZ_PALETTE_COLOR(green50, 0.5, 0.1, 145)
DZ_PALETTE_COLOR(green95, 0.95, 0.04, 145)
DZ_PALETTE_COLOR(amber72, 0.72, 0.13, 75)
DZ_PALETTE_COLOR(amber96, 0.96, 0.05, 85)
DZ_PALETTE_COLOR(amber22, 0.22, 0.05, 75)
DZ_PALETTE_COLOR(red55, 0.55, 0.15, 30)
DZ_PALETTE_COLOR(red95, 0.95, 0.04, 30)
DZ_PALETTE_COLOR(blue55, 0.55, 0.08, 235)
DZ_PALETTE_COLOR(blue95, 0.95, 0.025, 235)

#undef DZ_PALETTE_COLOR

}  // namespace palette

}  // namespace dz::model
