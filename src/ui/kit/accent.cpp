/*
 * Picks the hue from the console mode; lightness and chroma pass through unchanged.
 */
#include "ui/kit/accent.h"

namespace dz::ui {

model::DisplayColor accentColor(double l, double c, bool accentMoveMode) {
  return model::oklchColor(l, c, accentMoveMode ? kMovingAccentHue : kSellingAccentHue, 1);
}

}  // namespace dz::ui
