/*
 * Checks the stacking of covers twice: first on a bare CoverOrder, then through a CoverPresenter
 * in a real window. The window test opens and closes two pages by the shell's properties and
 * compares their z values, while a tap counter behind them shows whether a click got past the
 * covers.
 */
#include "ui/kit/cover_order.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// Depths here run 1 for cover 2, 2 for cover 0, then 3 when cover 0 opens again.
TEST(CoverPresenterTest, OrderPutsTheLastOpenedCoverOnTop) {
  CoverOrder order;
  EXPECT_EQ(order.top(), -1);
  order.setOpen(2, true);
  order.setOpen(0, true);
  EXPECT_GT(order.depth(0), order.depth(2));  // opened later, above, though declared first
  EXPECT_EQ(order.top(), 0);
  EXPECT_EQ(order.openCount(), 2);

  order.setOpen(2, true);  // already open: keeps its place
  EXPECT_EQ(order.top(), 0);

  const int leaving = order.depth(0);
  order.setOpen(0, false);
  EXPECT_EQ(order.depth(0), leaving);  // leaves from where it was
  EXPECT_EQ(order.top(), 2);
  EXPECT_EQ(order.openCount(), 1);

  order.setOpen(0, true);
  EXPECT_GT(order.depth(0), leaving);
  EXPECT_EQ(order.top(), 0);
  // An index beyond the list reads as never opened and does not grow it.
  EXPECT_EQ(order.depth(7), 0);
}

// Settings is declared before reports, so declaration order alone would put reports on top. The
// MouseArea lies under the presenter and counts only the taps no cover takes.
constexpr char kShell[] = R"(
  id: shell
  property bool settingsOpen: false
  property bool reportsOpen: false
  property int taps: 0
  MouseArea { anchors.fill: parent; onClicked: shell.taps++ }
  CoverPresenter {
    objectName: "presenter"
    anchors.fill: parent
    FullScreenPage {
      objectName: "settings"
      open: shell.settingsOpen
      Rectangle { objectName: "settingsContent" }
    }
    FullScreenPage {
      objectName: "reports"
      open: shell.reportsOpen
      Rectangle { objectName: "reportsContent" }
    }
  }
)";

TEST(CoverPresenterTest, CoversFillTheScreenAndStackInTheOrderTheyOpened) {
  auto engine = testing::kitEngine();
  KitWindow window(*engine, kShell, Qt::RightToLeft, {400, 300});
  ASSERT_TRUE(window.ok());
  QQuickItem* presenter = window.item("presenter");
  window.click({200, 150});
  EXPECT_EQ(window.root()->property("taps").toInt(), 1);
  EXPECT_FALSE(presenter->property("anyOpen").toBool());

  // Reports opens first, settings (declared before it) second: settings is on top.
  window.root()->setProperty("reportsOpen", true);
  // The order of these two assignments is what the test is about; swapping them would put reports
  // on top.
  window.root()->setProperty("settingsOpen", true);
  QQuickItem* settings = window.item("settings");
  QQuickItem* reports = window.item("reports");
  EXPECT_EQ(KitWindow::rect(settings), QRectF(0, 0, 400, 300));
  EXPECT_EQ(KitWindow::rect(reports), QRectF(0, 0, 400, 300));
  EXPECT_GT(settings->z(), reports->z());
  EXPECT_EQ(presenter->property("topCover").value<QQuickItem*>(), settings);
  EXPECT_TRUE(presenter->property("anyOpen").toBool());
  // The same point that counted a tap before is now covered, so the counter stays at 1.
  window.click({200, 150});
  EXPECT_EQ(window.root()->property("taps").toInt(), 1);

  // Closing settings uncovers reports; reopening settings puts it on top again.
  window.root()->setProperty("settingsOpen", false);
  EXPECT_EQ(presenter->property("topCover").value<QQuickItem*>(), reports);
  EXPECT_GT(settings->z(), reports->z());  // it slides away above reports
  window.root()->setProperty("reportsOpen", false);
  // Closed pages stay visible while they slide away, so the test waits for both to hide before it
  // taps the shell again.
  EXPECT_TRUE(KitWindow::waitFor([&] { return !settings->isVisible() && !reports->isVisible(); }));
  EXPECT_FALSE(presenter->property("anyOpen").toBool());
  window.click({200, 150});
  EXPECT_EQ(window.root()->property("taps").toInt(), 2);

  window.root()->setProperty("reportsOpen", true);
  // Settings keeps the depth of its last opening, yet reports, opened anew, goes above it.
  EXPECT_GT(reports->z(), settings->z());
}

}  // namespace
}  // namespace dz::ui
