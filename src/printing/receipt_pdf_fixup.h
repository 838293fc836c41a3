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
// - Direction: a right-to-left run that ends in a character of no direction of its own (a
//   currency written "ل.ل." ends in a full stop) is drawn with that character at its left end,
//   next to whatever stands to its left. Readers that rebuild a line's reading order from where
//   the glyphs stand take a full stop or a comma there as part of a number beside it ("ل.ل1,500 ."
//   for "1,500 ل.ل."). A right-to-left mark (U+200F) is written at the run's left end, as the
//   text of an invisible glyph of its own font, so the run reads whole in every reader: "ل.ل.‏"
//   followed by the number.
// The objects are rewritten and a new cross-reference table is written. Pure; safe from any
// thread.
#include <optional>
#include <vector>

#include <QByteArray>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include "printing/display_list.h"

namespace dz::printing {

// Where a right-to-left mark belongs on a page: the left end of a right-to-left run's baseline,
// in points from the page's top-left corner, and the run's font size in points.
struct RightToLeftMark {
  QPointF baseline;
  double size = 0;
};

// Whether `text`, laid out right to left, ends in a character of no direction of its own (its
// last character, combining marks aside, is neither a letter of either direction nor a digit):
// "ل.ل." or "(كبير)" do, "ر.س", "شكراً" and "صفحة 1 من 2" do not.
bool endsWithoutDirection(const QString& text);

// The marks `list` needs, drawn `scale` points to the layout unit: one at the left end of every
// right-to-left run that endsWithoutDirection.
std::vector<RightToLeftMark> rightToLeftMarks(const DisplayList& list, double scale);

// `pdf` with the changes above and every page `pageSize` points large. nullopt when `pdf` is not
// laid out as QPdfWriter writes it (objects one after another, a cross-reference table, no
// object streams). `marks[i]` are written on the i-th page (fewer lists than pages: the other
// pages have none); nullopt as well when a page to be marked has no contents or fonts where
// QPdfWriter puts them.
std::optional<QByteArray> finishQtPdf(const QByteArray& pdf, QSizeF pageSize,
                                      const std::vector<std::vector<RightToLeftMark>>& marks = {});

// The text a reader should extract for a glyph that the font's own map sends to `text`: Arabic
// presentation forms become their letters (compatibility decomposition), the white-space
// controls a space; a ligature of right-to-left letters is listed from left to right, the order
// in which its glyph stands in the drawn line, since readers put the characters of right-to-left
// text back into reading order by reversing them.
QString extractableGlyphText(const QString& text);

}  // namespace dz::printing
