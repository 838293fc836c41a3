#pragma once
// The fonts receipts are drawn with, bundled into this library: IBM Plex Sans Arabic (regular,
// medium, semibold, bold) for text and IBM Plex Mono (regular, bold) for figures.
#include <QFont>

namespace dz::printing {

inline constexpr const char* kReceiptSansFamily = "IBM Plex Sans Arabic";
inline constexpr const char* kReceiptMonoFamily = "IBM Plex Mono";

// Adds the bundled fonts to the application's font database the first time it is called; later
// calls only report the first call's outcome. Safe to call from several threads at once. Needs
// a QGuiApplication. Returns false (and logs which font) when a font could not be added; text
// then falls back to whatever fonts the system has.
bool ensureReceiptFonts();

enum class ReceiptTypeface { sans, mono };

// A font of the bundled families at a size in pixels, so that one unit of layout is one pixel
// of the thermal raster. Calls ensureReceiptFonts.
QFont receiptFont(ReceiptTypeface typeface, int pixelSize, QFont::Weight weight);

}  // namespace dz::printing
