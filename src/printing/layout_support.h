#pragma once
// Small conversions the receipt layouts share.
#include <string_view>

#include <QColor>
#include <QString>

namespace dz::printing {

// A UTF-8 text of the receipt value as a QString.
inline QString qs(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Black at `opacity` (0…1); receipts draw only in black.
inline QColor black(double opacity = 1.0) {
  QColor colour(Qt::black);
  colour.setAlphaF(static_cast<float>(opacity));
  return colour;
}

}  // namespace dz::printing
