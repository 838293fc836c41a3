#pragma once
// An amount as receipts draw it: the number as the tenant formats it, one space, then the
// currency exactly as the tenant wrote it, read left to right inside the right-to-left page.
// The two are shaped as runs of their own and placed side by side, the number at the left: the
// number left to right, the currency in the direction of its first strong letter, so a currency
// written in Arabic letters keeps its full stops where they were written ("12.345 ر.ع.", never
// ".ر.ع"), and the number's digits are never shaped as part of Arabic text. Neither run carries
// the directional isolates that screen texts use (a PDF would keep them as glyphs).
//
// Measuring needs the fonts to be usable (a QGuiApplication).
#include <limits>
#include <string_view>

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QString>

#include "model/tenant_settings.h"
#include "printing/display_list.h"
#include "printing/text_block.h"

namespace dz::printing {

// The texts of one amount.
struct AmountParts {
  QString number;    // formatNumber at the settings' currency decimals ("-5", "1,234.57")
  QString currency;  // as written; may be empty
  Qt::LayoutDirection currencyDirection = Qt::LeftToRight;  // of its first strong letter
};

// `value` with the settings' currency decimals (held within 0…6) and `currency`.
AmountParts receiptAmountParts(double value, const model::TenantSettings& settings,
                               std::string_view currency);

// Whether `value` shows above zero at the settings' currency decimals, by the text the amount
// is written with (model::isAboveZeroAt). A discount that writes as 0 there (what binary
// fractions leave of a rounded total, a remainder under half a unit, half a unit rounded to
// even) has no row on paper.
bool showsAboveZero(double value, const model::TenantSettings& settings);

class AmountText {
 public:
  // The number and the currency each stay whole on one line. The currency follows the number,
  // one space on, when the two fit in `maxWidth` side by side, and otherwise starts a line of
  // its own under it at the same left edge. When the number or the currency alone is wider than
  // `maxWidth`, the amount is drawn in a smaller size of `font`, the largest in which each fits
  // (at least one unit: a room too narrow for that gets the smallest size, still whole).
  AmountText(const AmountParts& parts, const QFont& font, QColor color,
             double maxWidth = std::numeric_limits<double>::infinity());

  // The width of the amount with the currency on its own line under the number: the least
  // `maxWidth` that keeps the amount at the size of `font`.
  static double stackedWidth(const AmountParts& parts, const QFont& font);

  double width() const { return width_; }
  double height() const { return height_; }

  // The font the amount is drawn in: the one given, or a smaller size of it.
  const QFont& font() const { return font_; }

  // Appends the runs, the amount's top-left corner at `topLeft`, its lines against its left
  // edge.
  void place(DisplayList& list, QPointF topLeft) const;

 private:
  QFont font_;
  TextBlock number_;
  TextBlock currency_;
  bool hasCurrency_ = false;
  QPointF currencyOffset_;  // from the amount's top-left
  double width_ = 0;
  double height_ = 0;
};

}  // namespace dz::printing
