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
    : number_(parts.number, font, color, Qt::LeftToRight, maxWidth),
      currency_(parts.currency, font, color, parts.currencyDirection, maxWidth),
      hasCurrency_(!parts.currency.isEmpty()) {
  const QFontMetricsF metrics(font);
  const double lastLine = metrics.horizontalAdvance(number_.lines().back());
  const double lastLineTop = metrics.lineSpacing() * double(number_.lines().size() - 1);
  width_ = number_.width();
  height_ = number_.height();
  if (!hasCurrency_) return;
  const double beside = lastLine + metrics.horizontalAdvance(QLatin1Char(' '));
  // Beside the number only unbroken: a currency the width broke into lines goes under it.
  if (currency_.lines().size() == 1 &&
      (!std::isfinite(maxWidth) || beside + currency_.width() <= maxWidth)) {
    currencyOffset_ = QPointF(beside, lastLineTop);
    width_ = std::max(width_, beside + currency_.width());
  } else {
    currencyOffset_ = QPointF(0, lastLineTop + metrics.lineSpacing());
    width_ = std::max(width_, currency_.width());
    height_ = currencyOffset_.y() + currency_.height();
  }
}

double AmountText::stackedWidth(const AmountParts& parts, const QFont& font) {
  // Rounded up and a point over: the line breaker measures shaped runs, which may come out a
  // fraction wider than the advance.
  const QFontMetricsF metrics(font);
  return std::ceil(std::max(metrics.horizontalAdvance(parts.number),
                            parts.currency.isEmpty() ? 0.0
                                                     : metrics.horizontalAdvance(parts.currency))) +
         1.0;
}

void AmountText::place(DisplayList& list, QPointF topLeft) const {
  number_.place(list, topLeft, Qt::AlignLeft);
  if (hasCurrency_) currency_.place(list, topLeft + currencyOffset_, Qt::AlignLeft);
}

}  // namespace dz::printing
