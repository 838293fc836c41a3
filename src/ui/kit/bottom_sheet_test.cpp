/*
 * Checks where a BottomSheet stands, how tall and wide it gets, and how it opens and closes. Each
 * test loads a small QML screen into a KitWindow, drives it through clicks or the root's
 * properties, and reads back item rectangles and counters. The screen owns the open flag; the
 * sheet only asks to be dismissed.
 */
#include <QPointer>
#include <QQuickItem>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// The extra properties land inside the BottomSheet ahead of its content, so a row can set
// sheetHeight or maxWidth. Each content built takes the next value of screen.created as its
// serial, which tells a rebuilt content from a kept one.
QByteArray sheetScreen(const char* sheetProperties) {
  return QByteArray(R"(
  id: screen
  property bool open: true
  property int created: 0
  BottomSheet {
    objectName: "sheet"
    anchors.fill: parent
    open: screen.open
    onDismissRequested: screen.open = false
    )") + sheetProperties + R"(
    Rectangle {
      objectName: "sheetContent"
      implicitHeight: 200
      property int serial: 0
      Component.onCompleted: serial = ++screen.created
    }
  }
)";
}

TEST(BottomSheetTest, StandsOnTheBottomEdgeAtTheContentsOrAFixedHeight) {
  auto engine = testing::kitEngine();
  const struct {
    const char* properties;
    QSize screen;
    QRectF sheet;
    double contentHeight = 0;  // the content's height where it is taller than the sheet
  } table[] = {
      {"", {400, 600}, {0, 400, 400, 200}},                           // content height
      {"sheetHeight: 320", {400, 600}, {0, 280, 400, 320}},           // fixed height
      // Keeps the top gap; the content, which lays out less, fills the sheet and holds still
      // (a content that asks for more scrolls: card_scroll_test.cpp).
      {"sheetHeight: 900", {400, 600}, {0, 24, 400, 576}},
      {"", {1000, 600}, {180, 400, 640, 200}},                        // centred, at most 640
      {"maxWidth: 500; sheetHeight: 380", {1000, 600}, {250, 220, 500, 380}},
  };
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    for (const auto& row : table) {
      KitWindow window(*engine, sheetScreen(row.properties), direction, row.screen);
      ASSERT_TRUE(window.ok());
      EXPECT_EQ(KitWindow::rect(window.item("bottomSheet")), row.sheet) << row.properties;
      // The content is expected to fill the sheet even where it asks for less: at a fixed height
      // of 320 it gets 320, not its implicit 200.
      QRectF content = row.sheet;
      if (row.contentHeight > 0) content.setHeight(row.contentHeight);
      EXPECT_EQ(KitWindow::rect(window.item("sheetContent")), content) << row.properties;
    }
  }
}

TEST(BottomSheetTest, TheDimmedScreenDismissesItAndEachOpeningHasFreshContent) {
  auto engine = testing::kitEngine();
  KitWindow window(*engine, sheetScreen(""), Qt::RightToLeft, {400, 600});
  ASSERT_TRUE(window.ok());
  // A QPointer turns null when the item is destroyed, so it shows that closing discards the
  // content rather than hiding it.
  QPointer<QQuickItem> first = window.item("sheetContent");
  window.click({200, 500});  // on the sheet
  EXPECT_TRUE(window.root()->property("open").toBool());
  window.click({200, 100});  // above it
  EXPECT_FALSE(window.root()->property("open").toBool());
  EXPECT_TRUE(KitWindow::waitFor([&] { return first.isNull(); }));

  window.root()->setProperty("open", true);
  ASSERT_TRUE(window.has("sheetContent"));
  // The first content took serial 1, so 2 means exactly one new content was built.
  EXPECT_EQ(window.item("sheetContent")->property("serial").toInt(), 2);
  EXPECT_TRUE(KitWindow::waitFor(
      [&] { return KitWindow::rect(window.item("bottomSheet")).top() == 400; }));
}

}  // namespace
}  // namespace dz::ui
