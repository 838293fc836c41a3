/*
 * Checks popover placement at two levels. The first test feeds numbers straight to placePopover.
 * The second builds a real Popover in a KitWindow, measures the card and arrow that QML lays out,
 * then clicks inside and outside the card.
 */
#include "ui/kit/popover_placement.h"

#include <QQuickItem>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// With a margin of 8 the usable area runs from 8 to 992 across and from 8 to 692 down. In the
// first row the anchor's centre is 500, so a card 360 wide starts at 500 - 180 = 320, and its top
// is 46 + 8 = 54.
TEST(PopoverTest, Placement) {
  const QRectF screen(0, 0, 1000, 700);
  const struct {
    const char* what;
    QRectF anchor;
    QSizeF content;
    PopoverPlacement placed;
  } table[] = {
      {"centred under the anchor", {450, 10, 100, 36}, {360, 300}, {{320, 54, 360, 300}, 180, true}},
      {"kept off the left edge", {10, 10, 60, 36}, {360, 300}, {{8, 54, 360, 300}, 32, true}},
      {"kept off the right edge", {930, 10, 60, 36}, {360, 300}, {{632, 54, 360, 300}, 328, true}},
      {"the arrow stays clear of the corner", {992, 10, 8, 36}, {360, 300},
       {{632, 54, 360, 300}, 340, true}},
      {"above when there is no room below", {450, 600, 100, 36}, {360, 300},
       {{320, 292, 360, 300}, 180, false}},
      {"shrunk below when it fits nowhere but there is more room below", {450, 200, 100, 36},
       {360, 600}, {{320, 244, 360, 448}, 180, true}},
      {"never wider than the screen", {450, 10, 100, 36}, {1200, 300}, {{8, 54, 984, 300}, 492, true}},
  };
  for (const auto& row : table) {
    // In the corner row the anchor's centre, 996, is 364 from the card's left edge at 632, and the
    // inset caps the arrow at 360 - 20 = 340.
    EXPECT_EQ(placePopover(row.anchor, row.content, screen, 8, 8, 20), row.placed) << row.what;
  }
}

constexpr char kPopoverScreen[] = R"(
  id: screen
  property bool open: true
  property int taps: 0
  MouseArea { anchors.fill: parent; onClicked: screen.taps++ }
  Rectangle {
    id: pill
    objectName: "pill"
    anchors.right: parent.right
    anchors.rightMargin: 16
    y: 10
    width: 120
    height: 36
  }
  Popover {
    objectName: "popover"
    anchors.fill: parent
    open: screen.open
    anchorItem: pill
    onDismissRequested: screen.open = false
    Rectangle { objectName: "panel"; implicitWidth: 360; implicitHeight: 240 }
  }
)";

// The pill sits at the trailing edge of the header (anchors mirror): the card follows it to
// either side and stays on screen.
TEST(PopoverTest, PointsAtItsAnchorInBothDirectionsAndAnOutsideTapDismisses) {
  auto engine = testing::kitEngine();
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    KitWindow window(*engine, kPopoverScreen, direction, {1000, 700});
    ASSERT_TRUE(window.ok());
    const QRectF pill = KitWindow::rect(window.item("pill"));
    const QRectF card = KitWindow::rect(window.item("popoverCard"));
    const QRectF arrow = KitWindow::rect(window.item("popoverArrow"));
    // Mirrored, the margin of 16 counts from the left side; otherwise the pill starts at 1000 - 16
    // - 120 = 864.
    EXPECT_EQ(pill.left(), direction == Qt::RightToLeft ? 16 : 864);
    EXPECT_EQ(card.size(), QSizeF(360, 240));
    EXPECT_EQ(card.top(), pill.bottom() + 8);
    EXPECT_GE(card.left(), 8);
    EXPECT_LE(card.right(), 992);
    EXPECT_NEAR(arrow.center().x(), pill.center().x(), 0.5);
    EXPECT_EQ(KitWindow::rect(window.item("panel")), card);

    // The inside click comes first because the outside one closes the popover.
    window.click(card.center());
    EXPECT_TRUE(window.root()->property("open").toBool());
    window.click({500, 650});
    EXPECT_FALSE(window.root()->property("open").toBool());
    // The MouseArea under the popover counted neither click, so the tap that dismisses is not also
    // passed to the screen.
    EXPECT_EQ(window.root()->property("taps").toInt(), 0);
  }
}

}  // namespace
}  // namespace dz::ui
