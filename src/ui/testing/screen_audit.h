#pragma once
// ScreenAudit: looks at a laid-out window as a person would and reports what they could not read
// or would find in the wrong place. It walks the window's item tree (visual children, in paint
// order) after layout and finds:
//
//   "truncated"  a Text that is elided or cut to fewer lines than it has, unless it says it may
//                be (`property bool mayElide: true` on the Text, where the design elides) and
//                shows every line its maximumLineCount allows;
//   "overflow"   a Text painted beyond its own bounds (its content wider or taller than itself);
//   "clipped"    a Text painted beyond the clipping ancestor it sits in (a Flickable's clipping
//                is scrolling, not cutting, and does not count);
//   "outside"    a painted item that lies partly outside the window;
//   "covered"    a Text, or a Rectangle's border, under an opaque Rectangle painted after it
//                that is not part of a presentation laid over it (a sheet, a cover, a dialog),
//                nor says it lies over its neighbours on purpose (`property bool
//                overlaysByDesign: true`, e.g. a spinner's dot on its ring);
//   "leading"    right to left: a Column's child narrower than the column, neither centred nor
//                at its right; a horizontal Flickable that opens scrolled to its left (trailing)
//                end;
//   "mirrored"   left to right: a positioner or view that lays out right to left, unless it
//                lies in a screen laid out right to left by design (`property bool
//                alwaysRightToLeft: true` on the screen's root).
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
