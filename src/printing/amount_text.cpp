#include "printing/amount_text.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <QFontMetricsF>

#include "model/number_format.h"
#include "printing/layout_support.h"

namespace dz::printing {

namespace {

int decimalsOf(const model::TenantSettings& settings) {
  return static_cast<int>(std::clamp<std::int64_t>(settings.currencyDecimals, 0, 6));
}

// The widest of the amount's two texts, each on one line.
double widestText(const AmountParts& parts, const QFont& font) {
  const QFontMetricsF metrics(font);
  return std::max(metrics.horizontalAdvance(parts.number),
                  parts.currency.isEmpty() ? 0.0 : metrics.horizontalAdvance(parts.currency));
}

// `font`, or a smaller size of it when the number or the currency would not fit `maxWidth` on
// one line: the largest whole size (in its own unit, pixels or points) in which both fit, at
// least 1. Advances are not quite proportional to the size (hinting), so the size the ratio
// gives is a first guess, checked from one size above it downwards.
QFont fittingFont(const AmountParts& parts, QFont font, double maxWidth) {
  if (!std::isfinite(maxWidth)) return font;
  const double needed = widestText(parts, font);
  if (needed <= maxWidth) return font;
  const bool pixels = font.pixelSize() > 0;
  const int size = pixels ? font.pixelSize() : static_cast<int>(std::floor(font.pointSizeF()));
  auto setSize = [&](int value) {
    if (pixels) {
      font.setPixelSize(value);
    } else {
      font.setPointSize(value);
    }
  };
  const int guess = static_cast<int>(std::floor(size * std::max(maxWidth, 0.0) / needed));
  int candidate = std::clamp(guess + 1, 1, std::max(1, size - 1));
  setSize(candidate);
  while (candidate > 1 && widestText(parts, font) > maxWidth) setSize(--candidate);
  return font;
}

}  // namespace

AmountParts receiptAmountParts(double value, const model::TenantSettings& settings,
                               std::string_view currency) {
  AmountParts parts{qs(model::formatNumber(value, decimalsOf(settings))), qs(currency),
                    Qt::LeftToRight};
  if (parts.currency.isRightToLeft()) parts.currencyDirection = Qt::RightToLeft;
  return parts;
}

bool showsAboveZero(double value, const model::TenantSettings& settings) {
  return model::isAboveZeroAt(value, decimalsOf(settings));
}

AmountText::AmountText(const AmountParts& parts, const QFont& font, QColor color,
                       double maxWidth)
    : font_(fittingFont(parts, font, maxWidth)),
      number_(parts.number, font_, color, Qt::LeftToRight),
      currency_(parts.currency, font_, color, parts.currencyDirection),
      hasCurrency_(!parts.currency.isEmpty()) {
  width_ = number_.width();
  height_ = number_.height();
  if (!hasCurrency_) return;
  const QFontMetricsF metrics(font_);
  const double beside = number_.width() + metrics.horizontalAdvance(QLatin1Char(' '));
  if (!std::isfinite(maxWidth) || beside + currency_.width() <= maxWidth) {
    currencyOffset_ = QPointF(beside, 0);
    width_ = beside + currency_.width();
  } else {
    currencyOffset_ = QPointF(0, metrics.lineSpacing());
    width_ = std::max(width_, currency_.width());
    height_ = currencyOffset_.y() + currency_.height();
  }
}

double AmountText::stackedWidth(const AmountParts& parts, const QFont& font) {
  return widestText(parts, font);
}

void AmountText::place(DisplayList& list, QPointF topLeft) const {
  number_.place(list, topLeft, Qt::AlignLeft);
  if (hasCurrency_) currency_.place(list, topLeft + currencyOffset_, Qt::AlignLeft);
}

}  // namespace dz::printing
