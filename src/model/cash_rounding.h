#pragma once
// Cash rounding: amounts rounded to a coin or note step of the tenant's currency, in one of
// three directions. The tenant settings hold the step (`roundingIncrement`, 0 for none) and
// the direction as text (`roundingMode`). Pure functions, safe from any thread.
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
// of a multiple is treated as that multiple, so decimal steps never move a value that already
// lies on one. The result is cut to 6 decimals (halves away from zero) to drop the noise of the
// final multiplication. A non-positive, NaN or infinite increment, or a non-finite value,
// returns `value` unchanged. Never fails.
double roundToIncrement(RoundingMode mode, double value, double increment);

}  // namespace dz::model
