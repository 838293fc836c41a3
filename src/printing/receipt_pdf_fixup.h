#pragma once
// Finishing a PDF that QPdfWriter wrote, for what QPdfWriter cannot be told to do:
// - Page size: it rounds page sizes to whole points; every page's media box is set to the
//   exact size asked for (80 mm is 226.7716535433071 points).
// - Font names: it marks an embedded font as a subset only in the font descriptor; the fonts
//   themselves get the same "XXXXXX+" name, so readers report them as subsets.
// - Text: its character maps send each glyph to the lowest code point the font maps to it, so
//   shaped Arabic comes out as presentation forms (initial, medial and final forms, ligatures)
//   and the space glyph as a tab. The maps are rewritten so that copied or extracted text is
//   plain letters and spaces (see extractableGlyphText). Glyphs that no character maps to (the
//   Arabic-context digits of IBM Plex Sans Arabic) stay without text.
// The objects are rewritten and a new cross-reference table is written. Pure; safe from any
// thread.
#include <optional>

#include <QByteArray>
#include <QSizeF>
#include <QString>

namespace dz::printing {

// `pdf` with the changes above and every page `pageSize` points large. nullopt when `pdf` is not
// laid out as QPdfWriter writes it (objects one after another, a cross-reference table, no
// object streams).
std::optional<QByteArray> finishQtPdf(const QByteArray& pdf, QSizeF pageSize);

// The text a reader should extract for a glyph that the font's own map sends to `text`: Arabic
// presentation forms become their letters (compatibility decomposition), the white-space
// controls a space; a ligature of right-to-left letters is listed from left to right, the order
// in which its glyph stands in the drawn line, since readers put the characters of right-to-left
// text back into reading order by reversing them.
QString extractableGlyphText(const QString& text);

}  // namespace dz::printing
