/*
 * Checks the ConfirmDialog's layout, its button order and what each click reports. The screen
 * counts acceptances and dismissals and closes the dialog itself on a dismissal request, so one
 * Counts value shows the whole outcome of a click. Counters run on within a window, and each
 * expected value includes the clicks before it.
 */
#include <QQuickItem>
#include <gtest/gtest.h>

#include <string>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// The open and busy properties are the tests' switches: busy turns the action off through
// actionEnabled. The dismissal handler must clear screen.open, because the dialog's own open is
// bound to it.
constexpr char kDialogScreen[] = R"(
  id: screen
  property bool open: true
  property bool busy: false
  property int accepts: 0
  property int dismissals: 0
  ConfirmDialog {
    objectName: "dialog"
    anchors.fill: parent
    open: screen.open
    title: "تسجيل الخروج ومسح بيانات الجهاز؟"
    message: "سيتم إلغاء تسجيل الجهاز من الخادم ومسح جميع المندوبين والبيانات المحلية نهائيًا. لا يمكن التراجع."
    actionTitle: "مسح بيانات الجهاز"
    actionEnabled: !screen.busy
    onAccepted: screen.accepts++
    onDismissRequested: { screen.dismissals++; screen.open = false }
  }
)";

struct Counts {
  int accepts;
  int dismissals;
  bool open;
  bool operator==(const Counts&) const = default;
};

// Reads all three at once, so a click that has an extra effect fails the comparison too.
Counts counts(const KitWindow& window) {
  return {window.root()->property("accepts").toInt(),
          window.root()->property("dismissals").toInt(),
          window.root()->property("open").toBool()};
}

TEST(ConfirmDialogTest, TheActionComesFirstAndEachButtonOrTheBackdropDismisses) {
  auto engine = testing::kitEngine();
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    KitWindow window(*engine, kDialogScreen, direction, {400, 600});
    ASSERT_TRUE(window.ok());
    const QRectF card = KitWindow::rect(window.item("confirmCard"));
    const QRectF action = KitWindow::rect(window.item("confirmAction"));
    const QRectF cancel = KitWindow::rect(window.item("confirmCancel"));
    // The middle of the 400 by 600 window, in both layout directions.
    EXPECT_EQ(card.center(), QPointF(200, 300));
    EXPECT_EQ(card.width(), 340);
    EXPECT_LT(action.bottom(), cancel.top());
    EXPECT_EQ(action.left(), cancel.left());
    // With a card of 340 both buttons start at the same left edge and the action is 300 wide.
    EXPECT_EQ(action.width(), card.width() - 40);
    EXPECT_GT(window.item("confirmMessage")->property("lineCount").toInt(), 1);

    // A click on the card's blank corner must not count as one on the backdrop behind it.
    window.click(card.topLeft() + QPointF(10, 10));  // the card itself
    EXPECT_EQ(counts(window), (Counts{0, 0, true}));
    window.click(action.center());
    // Accepting also requests dismissal, so one click raises both counters and closes the dialog.
    EXPECT_EQ(counts(window), (Counts{1, 1, false}));

    window.root()->setProperty("open", true);
    window.click(cancel.center());
    EXPECT_EQ(counts(window), (Counts{1, 2, false}));

    window.root()->setProperty("open", true);
    // The card spans x from 30 to 370, so this point lies on the backdrop.
    window.click({10, 10});
    EXPECT_EQ(counts(window), (Counts{1, 3, false}));
  }
}

// A caller that puts "إلغاء" first (the stock-shortage alert) gets that order.
TEST(ConfirmDialogTest, TheCancelButtonComesFirstWhenTheCallerAsks) {
  auto engine = testing::kitEngine();
  std::string screen = kDialogScreen;
  // Replacing zero characters inserts the line before the match. The searched text must stay as it
  // is spelled in kDialogScreen: without a match, find gives npos and replace throws.
  screen.replace(screen.find("    open: screen.open"), 0, "    cancelFirst: true\n");
  KitWindow window(*engine, screen.c_str(), Qt::RightToLeft, {400, 600});
  ASSERT_TRUE(window.ok());
  const QRectF action = KitWindow::rect(window.item("confirmAction"));
  const QRectF cancel = KitWindow::rect(window.item("confirmCancel"));
  EXPECT_LT(cancel.bottom(), action.top());
  EXPECT_EQ(window.item("confirmCancel")->property("title").toString(), QStringLiteral("إلغاء"));
  window.click(cancel.center());
  EXPECT_EQ(counts(window), (Counts{0, 1, false}));
  window.root()->setProperty("open", true);
  window.click(action.center());
  EXPECT_EQ(counts(window), (Counts{1, 2, false}));
}

TEST(ConfirmDialogTest, ADisabledActionDoesNothing) {
  auto engine = testing::kitEngine();
  KitWindow window(*engine, kDialogScreen, Qt::RightToLeft, {400, 600});
  ASSERT_TRUE(window.ok());
  window.root()->setProperty("busy", true);
  window.click(KitWindow::rect(window.item("confirmAction")).center());
  // The click is swallowed: it neither accepts nor falls through to the backdrop and dismisses.
  EXPECT_EQ(counts(window), (Counts{0, 0, true}));
}

}  // namespace
}  // namespace dz::ui
