#pragma once
// Sampling a grabbed screen for a colour, where the colour is the behaviour under test (the
// accent of the console mode, say). Test-only.
#include <QColor>
#include <QImage>

#include <cstdlib>

namespace dz::ui::testing {

// True when some pixel of `image` lies within `tolerance` (per channel) of `colour`.
inline bool imageHasColour(const QImage& image, QColor colour, int tolerance = 8) {
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QColor p = image.pixelColor(x, y);
      if (std::abs(p.red() - colour.red()) <= tolerance &&
          std::abs(p.green() - colour.green()) <= tolerance &&
          std::abs(p.blue() - colour.blue()) <= tolerance) {
        return true;
      }
    }
  }
  return false;
}

}  // namespace dz::ui::testing
