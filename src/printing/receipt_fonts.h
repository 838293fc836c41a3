#pragma once
// The fonts receipts are drawn with: the app's bundled IBM Plex Sans Arabic for text and IBM Plex
// Mono for figures.
#include <QFont>

#include "platform/qt/bundled_fonts.h"

namespace dz::printing {

inline constexpr const char* kReceiptSansFamily = platform::qt::kSansFamily;
inline constexpr const char* kReceiptMonoFamily = platform::qt::kMonoFamily;

enum class ReceiptTypeface { sans, mono };

// A font of the bundled families at a size in pixels, so that one unit of layout is one pixel
// of the thermal raster. Registers the bundled fonts first.
QFont receiptFont(ReceiptTypeface typeface, int pixelSize, QFont::Weight weight);

}  // namespace dz::printing
