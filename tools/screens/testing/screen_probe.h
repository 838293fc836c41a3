#pragma once
// For tests of the named screens: draws a screen as dz-screens draws it and looks at the
// settled window (items by objectName, their rectangles in the window). GUI thread only.
#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QSize>
#include <QString>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <vector>

#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens::probe {

inline const QSize kWideWindow(1180, 820);
inline const QSize kCompactWindow(390, 844);

// Every visible item of the window whose objectName `accepts`, in breadth-first tree order.
inline std::vector<QQuickItem*> visibleItemsNamed(
    QQuickWindow& window, const std::function<bool(const QString&)>& accepts) {
  std::vector<QQuickItem*> found;
  std::deque<QQuickItem*> pending{window.contentItem()};
  while (!pending.empty()) {
    QQuickItem* item = pending.front();
    pending.pop_front();
    if (!item->isVisible()) continue;
    if (accepts(item->objectName())) found.push_back(item);
    const auto children = item->childItems();
    pending.insert(pending.end(), children.begin(), children.end());
  }
  return found;
}

// The first visible item named `name`, or null.
inline QQuickItem* visibleItemNamed(QQuickWindow& window, const QString& name) {
  const auto found = visibleItemsNamed(window, [&](const QString& n) { return n == name; });
  return found.empty() ? nullptr : found.front();
}

inline QRectF windowRect(const QQuickItem* item) {
  return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// True when `inner` lies within `outer`, give or take half a pixel.
inline bool liesWithin(const QRectF& outer, const QRectF& inner) {
  return inner.left() >= outer.left() - 0.5 && inner.right() <= outer.right() + 0.5 &&
         inner.top() >= outer.top() - 0.5 && inner.bottom() <= outer.bottom() + 0.5;
}

// True when the two items' window rectangles share more than half a pixel each way.
inline bool overlaps(const QQuickItem* a, const QQuickItem* b) {
  const QRectF shared = windowRect(a).intersected(windowRect(b));
  return shared.width() > 0.5 && shared.height() > 0.5;
}

// The first visible item named `name` inside `within` (depth first).
inline QQuickItem* childNamed(QQuickItem* within, const QString& name) {
  for (QQuickItem* child : within->childItems()) {
    if (!child->isVisible()) continue;
    if (child->objectName() == name) return child;
    if (QQuickItem* found = childNamed(child, name)) return found;
  }
  return nullptr;
}

// Turns the event loop and the fixture until `done` holds: true at once. After the tests' wait
// limit (testing/wait_limit.h) fails the test at the calling line, naming `what`, and returns
// false: a caller that goes on after a false result looks at a screen that never came.
inline bool settleUntil(ui::testing::ScreenFixture& fixture, const std::function<bool()>& done,
                        std::string_view what,
                        std::source_location where = std::source_location::current()) {
  return fixture.pumpUntil(done, what, where);
}

// Draws the named screen over `fixture` at `size` in `direction` (arranged by `arrange` when
// given, else by the screen's own arrangement) and runs `look` in its settled window. Fails the
// test when the screen is unknown, was never looked at, or Qt warned while drawing it.
inline void lookAt(const QString& screen, const QString& fixture, QSize size,
                   Qt::LayoutDirection direction, const std::function<void(QQuickWindow&)>& look,
                   const std::function<void(ui::testing::ScreenFixture&, QObject*)>& arrange = {}) {
  const auto entry = findScreen(screen);
  ASSERT_TRUE(entry) << screen.toStdString();
  ScreenEntry drawn = *entry;
  if (arrange) drawn.arrange = arrange;
  bool looked = false;
  const RenderResult result =
      renderEntry(drawn, fixture, size, direction, [&](RenderRequest& request) {
        request.inspect = [&](QQuickWindow& window, QQuickItem*) {
          looked = true;
          look(window);
        };
      });
  EXPECT_TRUE(looked) << screen.toStdString();
  EXPECT_TRUE(result.warnings.isEmpty()) << result.warnings.join('\n').toStdString();
}

// Draws the named screen over `fixture` as dz-screens does (its own arrangement, then `extra`
// when given) and runs `look` in the settled window with the fixture it was drawn over, for the
// steps a rep takes there. Fails the test as lookAt does.
inline void lookAtWithFixture(
    const QString& screen, const QString& fixture, QSize size, Qt::LayoutDirection direction,
    const std::function<void(QQuickWindow&, ui::testing::ScreenFixture&)>& look,
    const std::function<void(ui::testing::ScreenFixture&, QObject*)>& extra = {}) {
  const auto entry = findScreen(screen);
  ASSERT_TRUE(entry) << screen.toStdString();
  ui::testing::ScreenFixture* drawnOver = nullptr;
  lookAt(
      screen, fixture, size, direction,
      [&](QQuickWindow& window) {
        ASSERT_NE(drawnOver, nullptr);
        look(window, *drawnOver);
      },
      [&, own = entry->arrange](ui::testing::ScreenFixture& arranged, QObject* root) {
        drawnOver = &arranged;
        if (own) own(arranged, root);
        if (extra) extra(arranged, root);
      });
}

// The same over the screen's default fixture.
inline void lookAt(const QString& screen, QSize size, Qt::LayoutDirection direction,
                   const std::function<void(QQuickWindow&)>& look) {
  const auto entry = findScreen(screen);
  ASSERT_TRUE(entry) << screen.toStdString();
  lookAt(screen, entry->defaultFixture, size, direction, look);
}

// "rtl" or "ltr", for test messages.
inline const char* directionName(Qt::LayoutDirection direction) {
  return direction == Qt::RightToLeft ? "rtl" : "ltr";
}

// One drawing of a screen: the window's size and the layout's direction.
struct Drawing {
  QSize size;
  Qt::LayoutDirection direction;
};

// "390x844_rtl": a drawing's name, for test names and messages.
inline std::string drawingName(const Drawing& drawing) {
  return std::to_string(drawing.size.width()) + "x" + std::to_string(drawing.size.height()) +
         "_" + directionName(drawing.direction);
}

}  // namespace dz::screens::probe
