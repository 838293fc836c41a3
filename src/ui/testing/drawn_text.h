#pragma once
// What a person reads off the window, in the order it is drawn: the characters of every visible
// Text item under an item, placed where their glyphs stand in the window, read from left to
// right. Unlike an item's `text`, this shows where the bidirectional algorithm put each piece: a
// currency "ر.ع." drawn whole reads ".ع.ر" from left to right, an amount drawn as one
// left-to-right unit reads "12.345 .ع.ر", and a pack "1 × 24" laid out right to left reads
// "24 × 1". Invisible direction marks and isolates are left out.
//
// The glyph positions come from QTextLayout over the item's own text, font and text direction,
// shifted by its alignment and mapped into the window (scale, mirroring and anchors included).
// Plain, single-line texts are measured as drawn; a wrapped text is read line by line. Test-only,
// GUI thread only.
#include <QFont>
#include <QRectF>
#include <QString>

#include <vector>

class QImage;
class QQuickItem;

namespace dz::ui::testing {

// The characters drawn by the visible Text items in `root`'s subtree (itself included), sorted by
// their left edge in the window. Where two neighbours stand more than `gap` pixels apart, a "|"
// marks the gap, so pieces drawn far apart never read as one.
QString drawnLeftToRight(const QQuickItem* root, double gap = 12);

// The same for a text alone, as a Text item with `font` draws it in a paragraph of its own
// direction (the first strong letter decides, as in Qt's Text): what a currency written by the
// tenant looks like when nothing around it moves its pieces.
QString drawnLeftToRight(const QString& text, const QFont& font);

// Where a text item's glyphs are drawn, in the window: its content (contentWidth by
// contentHeight) placed in its box by its paddings and its effective alignment. For a Text, a
// TextInput or a TextEdit.
QRectF drawnTextArea(const QQuickItem* text);

// One line a Text item draws, read off the drawn window: the left and right ends of its ink, in
// window coordinates (right < left for a line with no ink).
struct InkLine {
  double left = 0;
  double right = -1;
  double width() const { return right > left ? right - left : 0; }
};

// The lines the Text item `text` draws, as `drawn` (the window grabbed, at any pixel ratio)
// shows them: its drawn area cut into its lineCount lines of equal height, and in each the
// pixels whose colour differs from the colour most of that area has. What the rep sees of the
// item's own layout, wherever its lines break.
std::vector<InkLine> inkLines(const QQuickItem* text, const QImage& drawn);

}  // namespace dz::ui::testing
