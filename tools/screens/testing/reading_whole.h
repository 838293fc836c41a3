#pragma once
// For tests of the named screens: whether a figure or a label reads whole where it is drawn.
// wholeFaults says what keeps an item's texts from reading whole (elided, cut to fewer lines,
// drawn wider than the text item or past a clipping ancestor, or not drawing what it should);
// placeFaults what puts it out of its place (past its control, over another text of the
// control, over a neighbour). Rectangles are the window's; a Text's is where its glyphs are
// drawn (its alignment, scale and mirroring included). GUI thread only.
#include <QQuickItem>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <deque>
#include <vector>

#include "tools/screens/testing/amount_reading.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/testing/drawn_text.h"

namespace dz::screens::probe {

inline bool isUnder(const QQuickItem* item, const QQuickItem* ancestor) {
  for (const QQuickItem* at = item; at != nullptr; at = at->parentItem()) {
    if (at == ancestor) return true;
  }
  return false;
}

// Every visible Text under `root` (itself included) that draws something.
inline std::vector<const QQuickItem*> textsUnder(const QQuickItem* root) {
  std::vector<const QQuickItem*> texts;
  std::deque<const QQuickItem*> pending{root};
  while (!pending.empty()) {
    const QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0) continue;
    if (isTextItem(item) && !item->property("text").toString().trimmed().isEmpty()) {
      texts.push_back(item);
    }
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return texts;
}

// Where a Text's glyphs are drawn in the window.
inline QRectF paintedRect(const QQuickItem* text) {
  return text->mapRectToScene(text->boundingRect());
}

// Where the texts of `item` are drawn in the window, together.
inline QRectF paintedRectOfTexts(const QQuickItem* item) {
  QRectF painted;
  for (const QQuickItem* text : textsUnder(item)) painted |= paintedRect(text);
  return painted;
}

inline bool overlaps(const QRectF& a, const QRectF& b) {
  const QRectF common = a.intersected(b);
  return common.width() > 0.5 && common.height() > 0.5;
}

inline QString describe(const QRectF& rect) {
  return QStringLiteral("[%1..%2 x %3..%4]")
      .arg(rect.left(), 0, 'f', 1)
      .arg(rect.right(), 0, 'f', 1)
      .arg(rect.top(), 0, 'f', 1)
      .arg(rect.bottom(), 0, 'f', 1);
}

// The first visible item named `name` under `root` (itself included, breadth first), or null.
inline QQuickItem* namedUnder(QQuickItem* root, const QString& name) {
  std::deque<QQuickItem*> pending{root};
  while (!pending.empty()) {
    QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible()) continue;
    if (item->objectName() == name) return item;
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return nullptr;
}

// What keeps `item` from reading whole: one of its texts elided or cut to fewer lines, drawn
// past its own width or past a clipping ancestor; its drawing (read from left to right) without
// `wanted` (an empty `wanted` asks only that it draws something).
inline QStringList wholeFaults(const QQuickItem* item, const QString& wanted) {
  QStringList faults;
  const QString name = describe(item);
  const auto texts = textsUnder(item);
  if (texts.empty()) return {name + QLatin1String(" draws no text")};
  for (const QQuickItem* text : texts) {
    const QString shown = text->property("text").toString();
    if (text->property("truncated").toBool()) {
      faults << name + QLatin1String(" cuts \"") + shown + QLatin1Char('"');
    }
    const QRectF painted = paintedRect(text);
    if (painted.width() > windowRect(text).width() + 0.5) {
      faults << name + QLatin1String(" draws \"") + shown + QLatin1String("\" wider than itself");
    }
    for (const QQuickItem* up = text->parentItem(); up != nullptr; up = up->parentItem()) {
      if (up->clip() && !liesWithin(windowRect(up), painted)) {
        faults << name + QLatin1String(" is clipped by ") + describe(up) + QLatin1Char(' ') +
                      describe(painted) + QLatin1String(" in ") + describe(windowRect(up));
      }
    }
  }
  const QString drawn = ui::testing::drawnLeftToRight(item);
  if (!drawn.contains(wanted)) {
    faults << name + QLatin1String(" reads \"") + drawn + QLatin1String("\", not \"") + wanted +
                  QLatin1Char('"');
  }
  return faults;
}

// What puts `item` out of its place: drawn past `place` (less `inset` at its sides), or over a
// text of the place that is not its own, or over one of `neighbours`.
inline QStringList placeFaults(const QQuickItem* item, const QQuickItem* place, double inset = 0,
                               const std::vector<const QQuickItem*>& neighbours = {}) {
  QStringList faults;
  const QString name = describe(item);
  const QRectF painted = paintedRectOfTexts(item);
  const QRectF room = windowRect(place).adjusted(inset, 0, -inset, 0);
  if (!liesWithin(room, painted)) {
    faults << name + QLatin1String(" stands out of ") + describe(place) + QLatin1Char(' ') +
                  describe(painted) + QLatin1String(" in ") + describe(room);
  }
  for (const QQuickItem* text : textsUnder(place)) {
    if (isUnder(text, item) || isUnder(item, text)) continue;
    if (overlaps(painted, paintedRect(text))) {
      faults << name + QLatin1String(" is drawn over \"") + text->property("text").toString() +
                    QLatin1Char('"');
    }
  }
  for (const QQuickItem* neighbour : neighbours) {
    if (neighbour->isVisible() && overlaps(painted, windowRect(neighbour))) {
      faults << name + QLatin1String(" is drawn over ") + describe(neighbour);
    }
  }
  return faults;
}

}  // namespace dz::screens::probe
