#pragma once
// ScreenAudit: looks at a laid-out window as a person would and reports what they could not read
// or would find in the wrong place. It walks the window's item tree (visual children, in paint
// order) after layout and finds:
//
//   "truncated"  a Text that is elided or cut to fewer lines than it has, unless it says it may
//                be (`property bool mayElide: true` on the Text, where the design elides) and
//                shows every line its maximumLineCount allows;
//   "overflow"   a Text painted beyond its own bounds (its content wider or taller than itself);
//   "clipped"    a Text painted beyond the clipping ancestor it sits in, or anything else that
//                draws (a button's background, a border, an icon) cut by one (a Flickable's
//                clipping is scrolling along the way it scrolls, and cutting across it), unless
//                that clip shows part of what it holds on purpose (`property bool
//                cropsByDesign: true`, one corner of a rounded outline); what lies past the
//                viewport of a list that scrolls is measured by what scrolling shows of it (a
//                row across the bottom of a list that its page clips at the list's own edge
//                is not cut);
//   "outside"    a painted item that lies partly outside the window, where scrolling would not
//                bring the rest into view;
//   "covered"    a Text, or a Rectangle's border, under an opaque Rectangle painted after it
//                that is not part of a presentation laid over it (a sheet, a cover, a dialog),
//                nor says it lies over its neighbours on purpose (`property bool
//                overlaysByDesign: true`, e.g. a spinner's dot on its ring); a Text that
//                scrolls lies under a fixed bar only once scrolled, never as its Flickable opens;
//                and a row of a list (a text, a button, a field) that no scrolling brings out
//                from under an opaque fill of its own layer drawn over the list, which does not
//                scroll with it (a sheet's pinned button or footer over the sheet's last rows);
//   "overlap"    two Texts drawn over each other (neither in a presentation laid over the other,
//                nor saying it lies over its neighbours on purpose); a text that scrolls lies
//                under a fixed one only once scrolled, never as its Flickable opens;
//   "aligned"    a Text wider than its words whose words stand at the layout's trailing edge
//                (the left right to left, the right left to right), whatever their script; an
//                amount (digits, signs and currency only) may line up by either end;
//   "leading"    what an item holds (its children together) stands nearer its trailing edge than
//                its leading one and is not centred (a title at x 0 of a full-width bar
//                right to left, swatches in a Flickable wider than they are), unless a child
//                says it stands there on purpose (`property bool trailsByDesign: true`);
//                a Text stands where its words are drawn (a menu row's label past the empty
//                column of its tick); content inset at its leading side (a separator, a row's
//                margins) and a presentation's card (a popover under its anchor) are not
//                looked at;
//                right to left, a Column's child narrower than the column, neither centred nor
//                at its right, unless it says it trails by design (a column lined up at its
//                row's trailing edge); a horizontal Flickable that opens scrolled to its left (trailing)
//                end;
//                a Column's child indented to where something in a row above it starts (a
//                note under its line's name) stands there on purpose;
//   "order"      a row that names what it shows from its leading edge to its trailing one
//                (`property list<Item> leadingToTrailing: [icon, label]`, where the design gives
//                the order) shows one of them before the one it follows in that direction; a
//                Text stands where its words are drawn (the kit's menu row names its tick and
//                its label, so a tick at the trailing edge is found whatever the label's insets);
//   "unmirrored" right to left: a positioner, Layout or view holding right-to-left text that
//                lays out left to right, unless it lays out a number's run: one of its children
//                is a text that begins with a left-to-right mark and the row holds nothing
//                else but each number's unit after it (a Num with its unit beside it, quick
//                amounts): a label before a number (a total row) is laid out the wrong way
//                round; a RowLayout's or GridLayout's direction is its layoutDirection as
//                LayoutMirroring turns it;
//   "mirrored"   left to right: a positioner, Layout or view that lays out right to left;
//   "unreachable" what no scrolling can show: an item of a Flickable's (a ListView's) content
//                past the extent its scrolling reaches (past contentHeight, or across the way it
//                does not scroll), or an item laid wholly past the end of the page that holds it
//                (the window, or a box that clips) while that page shows the rest of its
//                siblings, where nothing scrolls it into view; one that lies partly past is
//                "clipped" or "outside"; and what a Flickable holds that a clip above it (a
//                box that clips, an outer Flickable's viewport, a popup that clips, the window)
//                hides wholly or in part, where no scrolling of the Flickables between them (nor
//                of that clip itself) brings it into view: the last rows of a list that does
//                not scroll, on a page that clips the list shorter than it is (and of a long
//                list whose last rows are not made yet, its content's end, its margins aside);
//                unless that clip shows part of what it holds on purpose (`cropsByDesign` on
//                it);
//   "border"     a Text drawn across the border of the card that holds it (its nearest bordered
//                or rounded Rectangle, which does not clip it);
//   "control"    a control (a button, a tap area, a field) drawn over another control, neither
//                in a presentation laid over the other, nor saying it lies over its neighbours
//                on purpose (`overlaysByDesign` on it or an ancestor), whichever is larger: a
//                close button on the end of a filled button is over it; a control laid wholly
//                on a larger one that draws nothing of its own beneath it (a button on a row's
//                tap area, a dialog's card on its backdrop) is not;
//   "amount"     an amount whose number and currency are not drawn in the order formatMoney
//                writes them (the number, one space, the currency whole, left to right in a line
//                of either direction), whatever draws it: one text (the kit's Money), or a number
//                and its currency apart in two styles (StyledMoney, the customer's figure tiles).
//   "contrast"   a Text that cannot be told from the pixels drawn under it: its colour (dimmed by
//                its own and its ancestors' opacity, as it is blended) against the colour that
//                fills most of its glyphs' box in the drawn window (the glyphs' own colour aside)
//                at a contrast ratio below 1.5:1 (relative luminance, as WCAG weighs it); a text
//                something is painted over (a cover, a scrim, another text) is not read here. A
//                disabled control is dimmed by design (a button at half opacity dims its label
//                and its fill alike, to about 1.4:1): its text is reported only below 1.2:1, where
//                nothing of it shows (a label in the page's colour on an outlined button);
//   "contrast"   the same for the text typed into a field (a TextInput, a TextEdit): its colour
//                against the field's fill under it. A text that shows only a sliver of itself (a
//                row cut to a pixel's height under a sheet's edge) is not read: what lies under
//                that sliver is the sheet's edge, not what the text was drawn on;
//   "size"       a Text, or a field's text, drawn smaller than 8 px: the size it is drawn at
//                (a text the layout shrinks to fit, `fontSizeMode`, at its fitted size) times
//                every scale between it and the window;
//   "chevron"    a chevron (an Icon whose symbol is "chevron.left" or "chevron.right") that does
//                not point the way its row leads: toward the end of its row it stands at (a
//                disclosure chevron at the trailing end points there, a back chevron at the
//                leading end points there), and, for the kit's DirectionChevron that says which
//                it is (`back`), at the end that kind stands at in the drawing's direction;
//   "formatted"  an amount not written as the money formatter writes it in the tenant's
//                currency: wherever a text shows a currency with a number beside it (in one
//                text, or a currency drawn apart beside its figure), the number, one space and
//                the currency must read exactly what formatMoney writes for that number in the
//                tenant's currency ("108.60 ₪" where it writes "108.6 ₪", a currency before its
//                number, two spaces, "108.6 $" in a "₪" tenant: any currency sign, ISO code,
//                currency abbreviated or named in Arabic, or any currency the formatter wrote);
//                and a kit Money that does not read formatMoney of its value, a stacked
//                StyledMoney naming another currency than the tenant's.
//
// A cart line's stepper under its wider line total, lined up with the total's trailing edge in
// their column, stands there by design (a column whose widest child is an amount).
//
// A screen laid out right to left by design (`property bool alwaysRightToLeft: true` on its root)
// is looked at as right to left whatever the window's direction: its leading edge is the right;
// a part laid out left to right by design (`alwaysLeftToRight`, a calendar) as left to right. A
// popup (a menu in the window's overlay) is looked at in the direction of the item it opens from.
//
// Items hidden, fully transparent or scrolled out of their Flickable are not looked at. Test
// support; GUI thread only.
#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QQuickWindow>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>
#include <vector>

namespace dz::ui::testing {

struct AuditFinding {
  QString rule;    // one of the rules above
  QString path;    // the item: its named ancestors, its type and, for a Text, its text
  QString detail;  // what was measured
  QString toString() const { return rule + QLatin1String(": ") + path + QStringLiteral(" — ") + detail; }
};

// The findings in `window`, whose screen lays out in `direction`. `drawn` is the window as last
// grabbed (for the rules that read pixels); when null, the window is grabbed here.
QList<AuditFinding> auditWindow(QQuickWindow& window, Qt::LayoutDirection direction,
                                const QImage& drawn = QImage());

// Where `item` sits: the objectNames of its ancestors and its own type, e.g.
// "mainShell/cartPane/Text«المجموع»".
QString auditPath(const QQuickItem* item);

// Where `item` can show clear of what its own layer draws over the lists it scrolls in: `shown`
// (the part of the window its clips leave it) less each opaque fill of the same sheet (a pinned
// button, a footer) drawn after it across its width that does not scroll with it: one in the
// lower half of the list's viewport ends `shown` at its top edge, one in the upper half starts
// it at its bottom edge. `shown` itself for an item in no list.
QRectF clearOfPinnedCovers(const QQuickItem* item, const QRectF& shown);

// The rules that decide from measurements alone: the window walk reads these values off the
// items and reports what they return. Rectangles are in one coordinate space (the window's,
// unless said otherwise); a returned text says what was measured.
namespace audit_rules {

// Measurements closer than this are taken as equal (sub-pixel layout and rounding).
inline constexpr double kSlack = 1.0;

// One thing a row kept left to right shows, in the order the row lays it out.
struct RowPiece {
  bool numberRun = false;        // a text that begins with a left-to-right mark (a Num), or an
                                 // item holding one directly
  bool rightToLeftText = false;  // it holds a text with right-to-left letters
};

// "unmirrored": whether a row kept left to right lays out a number's own run: its shown pieces
// are numbers, each followed by at most one unit (any text), and pieces without right-to-left
// text (an icon, a sign). A right-to-left text before the first number, or a second text after
// a number's unit, is a label laid out the wrong way round.
bool isNumbersOwnRun(const std::vector<RowPiece>& pieces);

// "unreachable", in a Flickable: `item` in content coordinates, `reachable` the content its
// scrolling can bring into view (from its origin less its leading margins to its content's end
// and trailing margins, at least its own size). Nothing when all of `item` lies within.
std::optional<QString> pastScrollableEnd(const QRectF& item, const QRectF& reachable);

// How far scrolling can move an item from where it is drawn now, toward each side of the window:
// what the Flickables between it and a clip add up to, each along the way it scrolls.
struct ScrollReach {
  double left = 0;
  double right = 0;
  double up = 0;
  double down = 0;
};

// "unreachable", inside a Flickable: `item` (drawn in the window) against the `clip` of an
// ancestor above that Flickable, where scrolling moves it by `reach`; `list` is the viewport of
// the outermost Flickable between them. Nothing when scrolling can bring every part of `item`
// within the clip, or when the clip shows nothing of `list` (a sheet parked off screen, a folded
// section: put there as a whole, not cut).
std::optional<QString> hiddenByClip(const QRectF& item, const QRectF& list, const QRectF& clip,
                                    const ScrollReach& reach);

// "unreachable", outside a Flickable: an item (`item`) wholly past the `bound` of the page that
// holds it (the window, a box that clips) while its parent (`parent`) shows partly within it:
// rows past a page's end. An item whose parent lies wholly within or wholly past the bound is
// put there as a whole (a sheet parked off screen, a folded section), not laid past the end.
std::optional<QString> laidPastBound(const QRectF& item, const QRectF& parent, const QRectF& bound);

// "covered", in a list: a row drawn at `row` in a list whose viewport (cut by what clips it) is
// `viewport`, and an opaque fill of its own layer drawn over the list at `cover` that does not
// scroll with it (a sheet's pinned button), where scrolling the list moves the row by `reach`.
// A cover in the lower half of the viewport ends what the list shows at its top edge, one in
// the upper half starts it at its bottom edge; one beside the row, across less than half its
// width (and less than 24 px: a scroll mark) or over the list's whole height (an overlay, not a
// bar) is not looked at. Nothing when scrolling brings the row's far
// side out from under it.
std::optional<QString> underPinnedCover(const QRectF& row, const QRectF& viewport,
                                        const QRectF& cover, const ScrollReach& reach);

// The part of `shown` a row at `row` in a list with `viewport` shows clear of `covers`, each
// taken as underPinnedCover takes it.
QRectF clearOfCovers(const QRectF& shown, const QRectF& row, const QRectF& viewport,
                     const std::vector<QRectF>& covers);

// "border": a text's glyphs (`painted`) that reach across the edge of the card that holds it
// (`card`, which does not clip).
std::optional<QString> acrossCardBorder(const QRectF& painted, const QRectF& card);

// One control as the "control" rule weighs it against another: where it takes taps, and whether
// it draws itself (a fill, a border, an icon or a label of its own) where the other one lies.
struct ControlArea {
  QRectF area;
  bool drawsUnderOther = false;
};

// "control": whether two controls (in a `window`) lie over each other. One laid wholly on the
// other and smaller than it is not over it when the larger draws nothing of its own there (a
// button on a row's tap area, a card's tap catcher), nor one laid on a backdrop over the whole
// window (a sheet on its scrim); one on a control that draws itself there (a close button on a
// filled button), or as large as the other at its place, is.
bool controlsCollide(const ControlArea& a, const ControlArea& b, const QRectF& window);

// "amount": what is wrong with an amount drawn as `drawn` (its characters from left to right in
// the window, as drawnLeftToRight reads them) whose number is `number` and whose currency,
// drawn alone, reads `currencyWhole`; nothing when it reads the number, one space, then the
// currency, as formatMoney writes them.
std::optional<QString> amountOrderFault(const QString& drawn, const QString& number,
                                        const QString& currencyWhole);

// "leading", right to left: whether a Column's child at the column's left (trailing) edge stands
// there by design: lined up with the left edge of the column's widest child (`widest`, in the
// column's coordinates, as `child`), which is an amount lined up by its end (`widestIsAmount`),
// and holding no right-to-left words itself (a stepper under its wider line total).
bool trailsUnderWiderAmount(const QRectF& child, const QRectF& widest, bool widestIsAmount,
                            bool childHoldsRightToLeftText);

// "contrast": the lowest ratio a text may have against what is drawn under it, and "size": the
// smallest size a text may be drawn at, in window pixels.
inline constexpr double kMinContrast = 1.5;
// The lowest for a text of a disabled control, dimmed by design: it must still show at all.
inline constexpr double kMinContrastDisabled = 1.2;
inline constexpr double kMinTextPixels = 8.0;

// The contrast ratio of two opaque colours, (L1 + 0.05) / (L2 + 0.05) with L1 the lighter one's
// relative luminance (sRGB channels made linear, weighted 0.2126, 0.7152, 0.0722): 1 for one
// colour, 21 for black on white.
double contrastRatio(const QColor& a, const QColor& b);

// `color` (its alpha times `opacity`) blended over the opaque `under`, as it is drawn there.
QColor blendedOver(const QColor& color, double opacity, const QColor& under);

// The colour a text is read against in `box` (pixels of `image`): the colour most of the box's
// pixels have (to within a few levels), the text's own colour (`glyph` at `opacity`, blended as
// drawn) aside when that is the one (a heavy figure in a tight box), if a third of the box has
// the next. Glyphs never fill two thirds of their box: when the glyphs' colour fills more (a
// text in its background's colour), that colour is the answer. Nothing when `box` holds no
// pixel of the image.
std::optional<QColor> backgroundUnder(const QImage& image, const QRect& box, const QColor& glyph,
                                      double opacity);

// "contrast": what is wrong with a text of `color` at `opacity` drawn over `background`;
// nothing at a ratio of `minimum` or more.
std::optional<QString> faintAgainst(const QColor& color, double opacity, const QColor& background,
                                    double minimum = kMinContrast);

// "size": what is wrong with a text of `pixelSize` drawn at `scale`; nothing at 8 px or more.
std::optional<QString> drawnTooSmall(double pixelSize, double scale);

// The pixel size a text is drawn at: its font's `nominal` size, or, for a text the layout fits
// (`fontSizeMode`: 1 HorizontalFit, 2 VerticalFit, 3 Fit), that size shrunk as its drawn
// content (`content`, Text's contentWidth and contentHeight) is smaller than the content at the
// nominal size (`natural`, its implicit size less its padding): Qt lays the implicit size out at
// the font's own size and the content at the fitted one.
double drawnPixelSize(double nominal, int fontSizeMode, const QSizeF& content, const QSizeF& natural);

// "contrast": whether a text whose glyphs take `painted` shows only a sliver of them (`shown`,
// what its clips and the window leave): under 3 px, or under a quarter of its drawn height
// (or width), of a text larger than that.
bool showsOnlyASliver(const QRectF& shown, const QRectF& painted);

// "chevron": what is wrong with a chevron pointing left (`pointsLeft`) or right, drawn at
// `chevron` in a row at `row` (both in the window), in a drawing laid out right to left or not;
// `back` says whether the chevron says it is a back chevron (true) or a disclosure one (false),
// when it says. Nothing when it points toward the end of the row it stands at, and a chevron
// that says its kind stands at that kind's end (a back chevron at the leading end, a disclosure
// chevron at the trailing end); a chevron in the middle of its row is judged by its kind alone.
std::optional<QString> chevronFault(bool pointsLeft, const QRectF& chevron, const QRectF& row,
                                    std::optional<bool> back, bool rightToLeft);

// "formatted": what is wrong with the amounts in `text` (as drawn: direction marks, isolates and
// no-break spaces read as the characters they show) in `currency`, which the money formatter
// writes at `decimals` fraction digits: the first number beside the currency (before it, or
// after it: a currency before its number) that does not read as formatMoney writes it. Nothing
// when every one does, or the text names no currency beside a number.
std::optional<QString> notAsFormatted(const QString& text, const QString& currency, int decimals);

}  // namespace audit_rules

}  // namespace dz::ui::testing
