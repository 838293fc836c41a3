/*
 * Drives the QML SearchField in a KitWindow. One test measures where the icon, input and clear
 * button sit in both layout directions; the other sends key and mouse events. The screen's query
 * property feeds the field's text and takes back what onTextEdited reports, so reading query shows
 * what the field told its owner.
 */
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

constexpr char kSearch[] = R"(
  id: screen
  property string query: ""
  SearchField {
    objectName: "search"
    x: 20
    y: 20
    width: 360
    placeholder: "ابحث بالاسم أو الباركود أو الصنف…"
    text: screen.query
    onTextEdited: (text) => screen.query = text
  }
)";

// The search icon at the leading edge, the clear button at the trailing edge, the field
// between them, 14 points inside the frame and 10 apart.
TEST(SearchFieldTest, IconLeadsClearButtonTrailsInBothDirections) {
  auto engine = testing::kitEngine();
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    const bool rtl = direction == Qt::RightToLeft;
    KitWindow window(*engine, kSearch, direction);
    ASSERT_TRUE(window.ok());
    // The clear button is hidden while the query is empty, so a text is needed before it can be
    // measured; settle then draws a frame to bring the layout up to date.
    window.root()->setProperty("query", QStringLiteral("حليب"));
    window.settle();
    const QRectF frame = KitWindow::rect(window.item("search"));
    const QRectF icon = KitWindow::rect(window.item("fieldIcon"));
    const QRectF input = KitWindow::rect(window.item("fieldInput"));
    const QRectF clear = KitWindow::rect(window.item("fieldClear"));
    EXPECT_EQ(frame.size(), QSizeF(360, 44));
    EXPECT_EQ(icon.size(), QSizeF(18, 18));
    EXPECT_EQ(icon.center().y(), frame.center().y());
    if (rtl) {
      EXPECT_EQ(icon.right(), frame.right() - 14);
      EXPECT_EQ(input.right(), icon.left() - 10);
      EXPECT_EQ(clear.right(), input.left() - 10);
      EXPECT_EQ(clear.left(), frame.left() + 14);
    } else {
      // With the frame at 20..380 the icon spans 34..52 and the input starts at 62.
      EXPECT_EQ(icon.left(), frame.left() + 14);
      EXPECT_EQ(input.left(), icon.right() + 10);
      EXPECT_EQ(clear.left(), input.right() + 10);
      EXPECT_EQ(clear.right(), frame.right() - 14);
    }
  }
}

TEST(SearchFieldTest, TypingReportsTheTextAndTheClearButtonEmptiesIt) {
  auto engine = testing::kitEngine();
  KitWindow window(*engine, kSearch, Qt::RightToLeft);
  ASSERT_TRUE(window.ok());
  EXPECT_FALSE(window.item("fieldClear")->isVisible());  // nothing to clear

  // An item gets active focus, and with it the key events, only in an active window, so activation
  // and focus both come before the first keyClick.
  window.window.requestActivate();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window.window));
  window.item("fieldInput")->property("input").value<QQuickItem*>()->forceActiveFocus();
  QTest::keyClick(&window.window, Qt::Key_1);
  QTest::keyClick(&window.window, Qt::Key_2);
  EXPECT_EQ(window.root()->property("query").toString(), QStringLiteral("12"));
  window.settle();
  ASSERT_TRUE(window.item("fieldClear")->isVisible());

  // The field can change query only through onTextEdited, so an empty query shows that clearing is
  // reported just as typing is.
  window.click(KitWindow::rect(window.item("fieldClear")).center());
  EXPECT_EQ(window.root()->property("query").toString(), QString(""));
  EXPECT_FALSE(window.item("fieldClear")->isVisible());
}

}  // namespace
}  // namespace dz::ui
