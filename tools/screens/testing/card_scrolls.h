#pragma once
// For the screen sweeps: a card that shows over a screen (a sheet, a modal's or a dialog's card,
// a popover, a menu) scrolls only what does not fit. Every list in an open card (the card's own
// body and the lists it holds) is read as it stands:
//   - all of it shows (every row of it lies inside the list at rest, or the list's content asks
//     for no more than the list's height), yet the list can move: it is interactive and has a
//     range to scroll, or rubber-bands past its ends;
//   - some of it is cut, yet nothing scrolls it.
// A row is what the rep reads or taps: a control, a text outside a control, an image. GUI thread
// only.
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <vector>

namespace dz::screens::probe {

// True for the item a card of the kit draws (or a menu's popup).
inline bool isCardItem(const QQuickItem* item) {
  static const QStringList cards = {QStringLiteral("bottomSheet"), QStringLiteral("modalCard"),
                                    QStringLiteral("confirmCard"), QStringLiteral("popoverCard"),
                                    QStringLiteral("contextMenu")};
  return cards.contains(item->objectName()) || item->inherits("QQuickPopupItem");
}

// The lists (every Flickable, views included) inside the cards open in the window.
inline std::vector<QQuickItem*> listsInOpenCards(QQuickWindow& window) {
  std::vector<QQuickItem*> lists;
  std::deque<std::pair<QQuickItem*, bool>> pending{{window.contentItem(), false}};
  while (!pending.empty()) {
    auto [item, inCard] = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0.01) continue;
    inCard = inCard || isCardItem(item);
    if (inCard && item->inherits("QQuickFlickable") && item->width() > 0.5 &&
        item->height() > 0.5) {
      lists.push_back(item);
    }
    for (QQuickItem* child : item->childItems()) pending.push_back({child, inCard});
  }
  return lists;
}

// The top and bottom of what the rep reads or taps in `list`, in the list's own coordinates as
// it stands at rest (scrolled to its top); empty (top > bottom) when it shows nothing.
struct RowSpan {
  double top = std::numeric_limits<double>::max();
  double bottom = std::numeric_limits<double>::lowest();
};

inline RowSpan rowSpanOf(QQuickItem* list) {
  RowSpan span;
  const double scrolled =
      list->property("contentY").toDouble() - list->property("originY").toDouble();
  QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
  if (content == nullptr) return span;
  std::deque<std::pair<QQuickItem*, bool>> pending;
  for (QQuickItem* child : content->childItems()) pending.push_back({child, false});
  while (!pending.empty()) {
    auto [item, inControl] = pending.front();
    pending.pop_front();
    if (!item->isVisible() || item->opacity() <= 0.01) continue;
    const bool control = item->inherits("QQuickAbstractButton");
    const bool text = (item->inherits("QQuickText") || item->inherits("QQuickTextInput") ||
                       item->inherits("QQuickTextEdit")) &&
                      !item->property("text").toString().trimmed().isEmpty();
    const bool image = item->inherits("QQuickImage");
    // A list inside the list shows its own rows: it counts as one row, as large as it stands.
    const bool nested = item->inherits("QQuickFlickable");
    if (item->width() > 0.5 && item->height() > 0.5 &&
        (control || nested || (!inControl && (text || image)))) {
      const QRectF at = list->mapRectFromItem(item, QRectF(0, 0, item->width(), item->height()));
      span.top = std::min(span.top, at.top() + scrolled);
      span.bottom = std::max(span.bottom, at.bottom() + scrolled);
    }
    if (nested) continue;
    for (QQuickItem* child : item->childItems()) pending.push_back({child, inControl || control});
  }
  return span;
}

// What the content of a plain Flickable asks for: the lowest end of an item laid in it, at the
// item's implicit height (a view's content is its delegates, measured by the view itself).
inline double askedHeightOf(QQuickItem* list) {
  QQuickItem* content = list->property("contentItem").value<QQuickItem*>();
  double asked = 0;
  if (content == nullptr) return asked;
  for (QQuickItem* child : content->childItems()) {
    if (!child->isVisible()) continue;
    asked = std::max(asked, child->y() + child->implicitHeight());
  }
  return asked;
}

inline QString describeList(const QQuickItem* list) {
  QString name = list->objectName();
  for (const QQuickItem* up = list->parentItem(); name.isEmpty() && up != nullptr;
       up = up->parentItem()) {
    if (!up->objectName().isEmpty()) name = QStringLiteral("a list in ") + up->objectName();
  }
  return name.isEmpty() ? QString::fromLatin1(list->metaObject()->className()) : name;
}

// The faults of the lists in the window's open cards (see the top of this file), each prefixed
// with `where`.
inline QStringList cardScrollFaults(QQuickWindow& window, const QString& where) {
  QStringList faults;
  for (QQuickItem* list : listsInOpenCards(window)) {
    const double height = list->height();
    const double contentHeight = list->property("contentHeight").toDouble();
    const double range = std::max(0.0, contentHeight - height);
    const double sideways =
        std::max(0.0, list->property("contentWidth").toDouble() - list->width());
    const int direction = list->property("flickableDirection").toInt();
    const bool vertical = direction != 1;  // Flickable.HorizontalFlick
    if (!vertical) continue;
    const bool interactive = list->property("interactive").toBool();
    // Flickable.StopAtBounds: 0; any other lets a drag or the wheel carry it past its ends.
    const bool overshoots = list->property("boundsBehavior").toInt() != 0;
    const RowSpan rows = rowSpanOf(list);
    const bool plain = !list->inherits("QQuickItemView");
    const bool rowsShow =
        rows.top > rows.bottom || (rows.top >= -0.01 && rows.bottom <= height + 0.01);
    const bool asksNoMore = plain && askedHeightOf(list) <= height + 0.01;
    const QString name = where + QLatin1String(": ") + describeList(list);
    if (rowsShow || asksNoMore) {
      if (interactive && range > 0.01) {
        faults << name + QStringLiteral(" scrolls %1 px though all of it shows (%2)")
                             .arg(range, 0, 'f', 2)
                             .arg(rowsShow ? QStringLiteral("its rows end at %1 of %2")
                                                 .arg(rows.bottom, 0, 'f', 2)
                                                 .arg(height, 0, 'f', 2)
                                           : QStringLiteral("it asks for %1 of %2")
                                                 .arg(askedHeightOf(list), 0, 'f', 2)
                                                 .arg(height, 0, 'f', 2));
      } else if (interactive && overshoots && sideways <= 0.01) {
        faults << name + QStringLiteral(" moves under a drag though all of it shows");
      }
    } else if (range <= 0.01 || !interactive) {
      faults << name + QStringLiteral(" cuts its rows (they end at %1 of %2) and does not scroll")
                           .arg(rows.bottom, 0, 'f', 2)
                           .arg(height, 0, 'f', 2);
    }
  }
  return faults;
}

}  // namespace dz::screens::probe
