/*
 * Builds the font for receipt text or figures from the bundled families.
 */
#include "printing/receipt_fonts.h"

#include <QString>

namespace dz::printing {

QFont receiptFont(ReceiptTypeface typeface, int pixelSize, QFont::Weight weight) {
  // The families are looked up by name, so they must be registered first.
  platform::qt::ensureBundledFonts();
  QFont font(QString::fromLatin1(typeface == ReceiptTypeface::sans ? kReceiptSansFamily
                                                                   : kReceiptMonoFamily));
  font.setPixelSize(pixelSize);
  font.setWeight(weight);
  return font;
}

}  // namespace dz::printing
