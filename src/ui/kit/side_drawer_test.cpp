/*
 * Tests the QML SideDrawer in an 800 by 500 window. drawerScreen writes the QML for a given edge
 * and width, and KitWindow loads it in a layout direction. One test compares the resting panel
 * with expected rectangles; the other follows a drawer through closing, the destruction of its
 * content and reopening.
 */
#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// The edge is pasted in as the name of a SideDrawer enum value, so it must be spelled as QML knows
// it. Each new content item takes the next value of created as its serial, which lets a test tell
// rebuilt content from kept content.
QByteArray drawerScreen(const char* edge, int width) {
  return QByteArray(R"(
  id: screen
  property bool open: true
  property int created: 0
  SideDrawer {
    objectName: "drawer"
    anchors.fill: parent
    open: screen.open
    edge: SideDrawer.)") + edge + "\n    drawerWidth: " + QByteArray::number(width) + R"(
    onDismissRequested: screen.open = false
    Rectangle {
      objectName: "drawerContent"
      property int serial: 0
      Component.onCompleted: serial = ++screen.created
    }
  }
)";
}

// The trailing edge is the left one in a right-to-left screen; the leading edge the right one.
TEST(SideDrawerTest, SitsOnItsEdgeMirroredRightToLeft) {
  auto engine = testing::kitEngine();
  const struct {
    const char* edge;
    Qt::LayoutDirection direction;
    int width;
    QRectF panel;
  } table[] = {
      {"Trailing", Qt::RightToLeft, 300, {0, 0, 300, 500}},
      {"Trailing", Qt::LeftToRight, 300, {500, 0, 300, 500}},
      {"Leading", Qt::RightToLeft, 300, {500, 0, 300, 500}},
      {"Leading", Qt::LeftToRight, 300, {0, 0, 300, 500}},
      {"Trailing", Qt::RightToLeft, 1200, {0, 0, 800, 500}},  // never wider than the screen
  };
  for (const auto& row : table) {
    KitWindow window(*engine, drawerScreen(row.edge, row.width), row.direction, {800, 500});
    ASSERT_TRUE(window.ok());
    EXPECT_EQ(KitWindow::rect(window.item("sideDrawer")), row.panel) << row.edge << row.width;
    EXPECT_EQ(KitWindow::rect(window.item("drawerContent")), row.panel) << row.edge;
  }
}

TEST(SideDrawerTest, SlidesOutThroughItsEdgeWhenTheOwnerClosesIt) {
  auto engine = testing::kitEngine();
  KitWindow window(*engine, drawerScreen("Trailing", 300), Qt::RightToLeft, {800, 500});
  ASSERT_TRUE(window.ok());
  // QPointer turns null when the drawer destroys its content; a plain pointer would dangle in the
  // waits below.
  QPointer<QQuickItem> content = window.item("drawerContent");
  window.click({150, 250});  // inside the panel
  EXPECT_TRUE(window.root()->property("open").toBool());
  window.click({600, 250});  // the dimmed screen
  EXPECT_FALSE(window.root()->property("open").toBool());
  // Leaving to the left: its right edge moves left until it is gone.
  ASSERT_TRUE(KitWindow::waitFor([&] {
    // The open panel's right edge is at 300, so anything less means it is moving. Null also ends
    // the wait, since the slide may finish between two polls.
    return content.isNull() || KitWindow::rect(content).right() < 300;
  }));
  EXPECT_TRUE(KitWindow::waitFor([&] { return content.isNull(); }));
  EXPECT_FALSE(window.item("drawer")->isVisible());

  window.root()->setProperty("open", true);
  ASSERT_TRUE(window.has("drawerContent"));
  // Serial 2 shows that reopening built the content a second time.
  EXPECT_EQ(window.item("drawerContent")->property("serial").toInt(), 2);
}

}  // namespace
}  // namespace dz::ui
