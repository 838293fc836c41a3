#include "ui/kit/theme.h"

#include <algorithm>
#include <cmath>

#include "ui/kit/accent.h"
#include "ui/kit/process_singleton.h"

namespace dz::ui {

QColor toQColor(const model::DisplayColor& color) {
  return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                          static_cast<float>(color.blue), static_cast<float>(color.opacity));
}

Theme& Theme::instance() {
  static Theme theme;
  return theme;
}

Theme* Theme::create(QQmlEngine*, QJSEngine*) { return sharedWithQml(instance()); }

QColor Theme::scrim() const {
  model::DisplayColor color = model::palette::neutral18();
  color.opacity = 0.42;
  return toQColor(color);
}

void Theme::setAccentMoveMode(bool moving) {
  if (moving == accentMoveMode_) return;
  accentMoveMode_ = moving;
  emit accentMoveModeChanged();
}

QColor Theme::accentTint(double l, double c, bool moveMode) const {
  return toQColor(accentColor(l, c, moveMode));
}

QColor Theme::oklch(double l, double c, double h) const {
  return toQColor(model::oklchColor(l, c, h, 1));
}

QFont Theme::font(double pixelSize, int weight, double letterSpacing) const {
  QFont font;
  font.setFamilies({QString::fromLatin1(kTextFamily), QString::fromLatin1(kFallbackFamily)});
  // Qt 6.4 draws every face at a whole pixel size: its font database rounds the requested size
  // (given in pixels or in points alike) before it loads the face, so 11.5 would draw as 12
  // anyway. Rounding here says so, and keeps QFont's pixel size equal to what is drawn.
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(pixelSize))));
  font.setWeight(static_cast<QFont::Weight>(weight));
  if (letterSpacing != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return font;
}

}  // namespace dz::ui
