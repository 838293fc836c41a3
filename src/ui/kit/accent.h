#pragma once
// The window accent: one OKLCH lightness and chroma, with the hue of the console mode (50 while
// selling, 195 while moving stock). Darker and softer tints change lightness and chroma only.
#include "model/colors.h"

namespace dz::ui {

inline constexpr double kSellingAccentHue = 50;
inline constexpr double kMovingAccentHue = 195;

// The accent of lightness `l` and chroma `c` for the given console mode, fully opaque.
model::DisplayColor accentColor(double l, double c, bool accentMoveMode);

}  // namespace dz::ui
