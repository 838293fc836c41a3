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
//                is a text that begins with a left-to-right mark (a Num with its unit beside it,
//                quick amounts); a RowLayout's or GridLayout's direction is its layoutDirection
//                as LayoutMirroring turns it;
//   "mirrored"   left to right: a positioner, Layout or view that lays out right to left.
//
// A screen laid out right to left by design (`property bool alwaysRightToLeft: true` on its root)
// is looked at as right to left whatever the window's direction: its leading edge is the right;
// a part laid out left to right by design (`alwaysLeftToRight`, a calendar) as left to right. A
// popup (a menu in the window's overlay) is looked at in the direction of the item it opens from.
//
// Items hidden, fully transparent or scrolled out of their Flickable are not looked at. Test
// support; GUI thread only.
#include <QList>
#include <QQuickWindow>
#include <QString>

namespace dz::ui::testing {

struct AuditFinding {
  QString rule;    // one of the rules above
  QString path;    // the item: its named ancestors, its type and, for a Text, its text
  QString detail;  // what was measured
  QString toString() const { return rule + QLatin1String(": ") + path + QStringLiteral(" — ") + detail; }
};

// The findings in `window`, whose screen lays out in `direction`.
QList<AuditFinding> auditWindow(QQuickWindow& window, Qt::LayoutDirection direction);

// Where `item` sits: the objectNames of its ancestors and its own type, e.g.
// "mainShell/cartPane/Text«المجموع»".
QString auditPath(const QQuickItem* item);

}  // namespace dz::ui::testing
