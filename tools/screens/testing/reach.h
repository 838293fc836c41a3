#pragma once
// For tests of the named screens: whether the rep can bring an item into view as a rep does,
// with the mouse wheel, or a drag, over the lists around it (never by setting a list's
// position). An item
// shows whole when it lies inside the window and inside every ancestor that clips it, clear of
// what its own sheet draws over its list (a pinned button). GUI thread only.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointF>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QTest>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <functional>
#include <source_location>
#include <optional>
#include <string>

#include "testing/wait_limit.h"
#include "tools/screens/testing/screen_probe.h"
#include "ui/testing/screen_audit.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens::probe {

inline QRectF windowArea(const QQuickWindow& window) {
  return {QPointF(0, 0), QSizeF(window.size())};
}

// What of the window an item can show: the window cut by every ancestor that clips.
inline QRectF shownArea(const QQuickItem* item, const QQuickWindow& window) {
  QRectF area = windowArea(window);
  for (const QQuickItem* above = item->parentItem(); above != nullptr;
       above = above->parentItem()) {
    if (above->clip()) area = area.intersected(windowRect(above));
  }
  return area;
}

// What of the window an item shows in: its shownArea, less what an opaque part of its own
// sheet drawn over its list covers there (a pinned button, a footer, over the list's last rows).
inline QRectF clearArea(const QQuickItem* item, const QQuickWindow& window) {
  return ui::testing::clearOfPinnedCovers(item, shownArea(item, window));
}

// The item shows whole: nothing that clips cuts it, nothing of its own sheet covers it, and it
// lies inside the window.
inline bool showsWhole(const QQuickItem* item, const QQuickWindow& window) {
  return liesWithin(clearArea(item, window), windowRect(item));
}

inline std::string describeItem(const QQuickItem* item) {
  const QRectF r = windowRect(item);
  return item->objectName().toStdString() + " [" + std::to_string(std::lround(r.left())) + ".." +
         std::to_string(std::lround(r.right())) + " x " + std::to_string(std::lround(r.top())) +
         ".." + std::to_string(std::lround(r.bottom())) + "]";
}

// The mouse's clock in these tests. QTest stamps its presses, moves and releases on a clock of
// its own (`QTest::lastMouseTimestamp`, a step per event), and the wheel's notches are stamped
// here on that same clock: each at least as long after the notch before as the wall clock has
// run since, so that a list reads the pause between notches as a rep's. The mouse has one clock
// that only goes forward: Qt works out a pointer's velocity only from a timestamp later than its
// last one, so events stamped on two clocks would leave a drag with the velocity of an earlier
// one, and the list would fling on at the release of a slow drag.
inline ulong nextWheelStamp() {
  static QElapsedTimer wall;
  static qint64 lastNotch = 0;
  if (!wall.isValid()) wall.start();
  const qint64 now = wall.elapsed() + 1000;
  QTest::lastMouseTimestamp += static_cast<int>(std::max<qint64>(1, now - lastNotch));
  lastNotch = now;
  return static_cast<ulong>(QTest::lastMouseTimestamp);
}

// One notch of the mouse wheel at `at` in the window (down: the content moves up, as the rep
// reads on), delivered as the platform delivers it: stamped with the time it was turned on the
// mouse's clock (a list reads its speed from the time between notches, and takes no notch
// stamped no later than the one before).
inline void wheelAt(QQuickWindow& window, QPointF at, bool down) {
  // The pointer stands where the wheel turns, so the mouse has a place before the first notch
  // stamps it: a mouse with a time but no place yet reads its next move as an endless speed,
  // which every later drag inherits.
  QTest::mouseMove(&window, at.toPoint());
  QWheelEvent wheel(at, window.mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  wheel.setTimestamp(nextWheelStamp());
  QGuiApplication::sendEvent(&window, &wheel);
}

// A drag of the finger from `at` by `dy` (up: negative, the content follows it up), in small
// steps, as the platform delivers a mouse or touch drag.
inline void dragAt(QQuickWindow& window, ui::testing::ScreenFixture& fixture, QPointF at,
                   double dy) {
  // The pointer comes to rest where the drag starts, as the hand brings it there, so that the
  // drag's speed is its own and never the jump from wherever the pointer was before.
  QTest::mouseMove(&window, at.toPoint(), 500);
  QTest::mousePress(&window, Qt::LeftButton, Qt::NoModifier, at.toPoint());
  for (int step = 1; step <= 10; ++step) {
    QTest::mouseMove(&window, (at + QPointF(0, dy * step / 10.0)).toPoint(), 16);
    QCoreApplication::processEvents();
    fixture.pump();
  }
  QTest::mouseRelease(&window, Qt::LeftButton, Qt::NoModifier,
                      (at + QPointF(0, dy)).toPoint(), 16);
}

// Turns the event loop and draws the window until `flickable` has stopped moving (its position
// the same over a tenth of a second of the wall clock, and not moving): true. After the tests'
// wait limit fails the test at the calling line, naming the list, and returns false.
inline bool settleFlickable(QQuickWindow& window, ui::testing::ScreenFixture& fixture,
                            QQuickItem* flickable,
                            std::source_location where = std::source_location::current()) {
  QElapsedTimer still;
  still.start();
  double last = flickable->property("contentY").toDouble();
  return dz::testing::pollUntil(
      [&] {
        const double now = flickable->property("contentY").toDouble();
        if (std::abs(now - last) > 0.01) {
          last = now;
          still.restart();
          return false;
        }
        return still.elapsed() > 100 && !flickable->property("moving").toBool();
      },
      [&] {
        QCoreApplication::processEvents();
        fixture.pump();
        // The window runs its animations (a flick's easing) as it draws.
        window.grabWindow();
      },
      describeItem(flickable) + " stopped moving", dz::testing::waitLimit(), where);
}

// Brings the item `find` gives into view whole as the rep does: while it does not show whole,
// one notch of the wheel over the innermost list around it that can still move toward it (at
// the middle of what shows of that list); where the notches carry it past its place back and
// forth, a drag of the finger the rest of the way. True once it shows whole; false, with the reason in
// `why`, when it is missing, or no list around it moves toward it.
inline bool reachByWheel(QQuickWindow& window, ui::testing::ScreenFixture& fixture,
                         const std::function<QQuickItem*()>& find, std::string* why) {
  int still = 0;
  int overshoots = 0;
  std::optional<bool> lastDown;
  for (int notch = 0; notch < 80; ++notch) {
    QQuickItem* item = find();
    if (item == nullptr) {
      *why = "not shown at all";
      return false;
    }
    if (showsWhole(item, window)) return true;
    const QRectF rect = windowRect(item);
    const QRectF area = clearArea(item, window);
    const bool down = rect.bottom() > area.bottom() + 0.5;
    if (!down && rect.top() >= area.top() - 0.5) {
      *why = describeItem(item) + " is cut at its side";
      return false;
    }
    QQuickItem* list = nullptr;
    for (QQuickItem* up = item->parentItem(); up != nullptr; up = up->parentItem()) {
      if (!up->inherits("QQuickFlickable") || !up->property("interactive").toBool()) continue;
      const double y = up->property("contentY").toDouble();
      const double top = up->property("originY").toDouble();
      const double bottom =
          top + std::max(0.0, up->property("contentHeight").toDouble() - up->height());
      if (down ? y < bottom - 0.5 : y > top + 0.5) {
        list = up;
        break;
      }
    }
    if (list == nullptr) {
      *why = describeItem(item) + " shows only " + std::to_string(std::lround(area.top())) +
             ".." + std::to_string(std::lround(area.bottom())) +
             " and no list around it scrolls toward it";
      return false;
    }
    const QRectF shown = windowRect(list).intersected(shownArea(list, window));
    const double before = list->property("contentY").toDouble();
    // The wheel carrying the item past its place: the rep drags it the rest of the way (past
    // the distance a drag takes to start).
    if (lastDown.has_value() && *lastDown != down) ++overshoots;
    lastDown = down;
    // The wheel, or where the wheel has moved nothing twice, the finger.
    if (overshoots >= 2) {
      const double rest = down ? rect.bottom() - area.bottom() : area.top() - rect.top();
      dragAt(window, fixture, shown.center(), (down ? -1.0 : 1.0) * (rest + 14.0));
      overshoots = 0;
    } else if (still < 2) {
      wheelAt(window, shown.center(), down);
    } else {
      dragAt(window, fixture, shown.center(), (down ? -0.4 : 0.4) * shown.height());
    }
    if (!settleFlickable(window, fixture, list)) {
      *why = describeItem(list) + " never stopped moving";
      return false;
    }
    // A list reads the first notch after a pause as a slow turn: only notches in a row that
    // move nothing say that the wheel does not reach it.
    if (std::abs(list->property("contentY").toDouble() - before) < 0.01) {
      if (++still == 4) {
        *why = describeItem(item) + ": neither the wheel nor the finger over " +
               describeItem(list) + " moves it";
        return false;
      }
    } else {
      still = 0;
    }
  }
  *why = "still not whole after 80 notches of the wheel";
  return false;
}

// The shell's overdue banner text once it shows whole (the last one found when it never does,
// the wait then failing the test at the calling line; null when none shows at all).
inline QQuickItem* overdueTextShownWhole(
    QQuickWindow& window, ui::testing::ScreenFixture& fixture,
    std::source_location where = std::source_location::current()) {
  QQuickItem* text = nullptr;
  settleUntil(
      fixture,
      [&] {
        text = visibleItemNamed(window, QStringLiteral("overdueText"));
        return text != nullptr && showsWhole(text, window);
      },
      "the overdue banner's text shown whole", where);
  return text;
}

}  // namespace dz::screens::probe
