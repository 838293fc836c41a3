// The body every card of the kit scrolls its content in: it scrolls exactly what does not fit,
// holds still where all of it shows, and keeps the wheel from what lies behind the card.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQuickItem>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <string>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

using testing::KitWindow;

// A screen that counts the wheel notches it gets, a card on it of `cardHeight` holding a body
// whose content asks for `need` (`extra` more body properties).
QByteArray cardScreen(double cardHeight, double need, const char* extra = "") {
  return QByteArray(R"(
  id: screen
  property int wheels: 0
  MouseArea { anchors.fill: parent; onWheel: (wheel) => screen.wheels++ }
  Rectangle {
    objectName: "card"
    x: 50; y: 20; width: 200
    height: )") +
         QByteArray::number(cardHeight) + R"(
    CardScroll {
      objectName: "body"
      anchors.fill: parent
      )" + extra + R"(
      Rectangle {
        objectName: "content"
        color: "teal"
        implicitHeight: )" +
         QByteArray::number(need) + R"(
      }
    }
  }
)";
}

// One notch, stamped as the platform stamps it (a list takes no notch stamped no later than the
// one before).
void wheel(KitWindow& window, QPointF at, bool down) {
  static QElapsedTimer clock;
  if (!clock.isValid()) clock.start();
  QWheelEvent event(at, window.window.mapToGlobal(at), QPoint(), QPoint(0, down ? -120 : 120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  event.setTimestamp(static_cast<quint64>(clock.elapsed()) + 1000);
  QGuiApplication::sendEvent(&window.window, &event);
}

TEST(CardScrollTest, ScrollsExactlyWhatDoesNotFitAndHoldsStillWhereAllOfItShows) {
  auto engine = testing::kitEngine();
  const struct {
    double card;
    double need;
    const char* extra;
    double contentHeight;  // the content's height in the body
    double range;          // what the rep can scroll
  } table[] = {
      {200, 120, "", 200, 0},                     // fills the card, holds still
      {200, 200, "", 200, 0},                     // just fits: no slack either way
      {200, 200.4, "", 200.4, 0.4},               // a fraction over: scrolls the fraction
      {150.5, 320.25, "", 320.25, 169.75},        // scrolls exactly the difference
      {200, 120, "fills: false", 120, 0},         // a column at its own height
      {100, 120, "fills: false", 120, 20},
      // Only the blank under the last row is cut: the card's edge cuts it and nothing scrolls;
      // more is cut: the body scrolls to the end of the blank.
      {200, 210, "endMargin: 12", 210, 0},
      {200, 220, "endMargin: 12", 220, 20},
  };
  for (const auto direction : {Qt::RightToLeft, Qt::LeftToRight}) {
    for (const auto& row : table) {
      const std::string where = std::to_string(row.card) + " / " + std::to_string(row.need) +
                                " " + row.extra;
      KitWindow window(*engine, cardScreen(row.card, row.need, row.extra), direction, {300, 400});
      ASSERT_TRUE(window.ok());
      QQuickItem* body = window.item("body");
      QQuickItem* content = window.item("content");
      EXPECT_NEAR(body->property("implicitHeight").toDouble(), row.need, 1e-9) << where;
      EXPECT_NEAR(content->height(), row.contentHeight, 1e-9) << where;
      EXPECT_NEAR(content->width(), 200, 1e-9) << where;
      const double contentHeight = body->property("contentHeight").toDouble();
      EXPECT_NEAR(std::max(0.0, contentHeight - body->height()), row.range, 1e-9) << where;
      EXPECT_EQ(body->property("interactive").toBool(), row.range > 0) << where;
      EXPECT_EQ(body->property("interactive").toBool(), contentHeight > body->height()) << where;
    }
  }
}

TEST(CardScrollTest, TheWheelScrollsTheCardAndNeverReachesWhatLiesBehind) {
  auto engine = testing::kitEngine();
  for (const double need : {120.0, 600.0}) {
    KitWindow window(*engine, cardScreen(200, need), Qt::RightToLeft, {300, 400});
    ASSERT_TRUE(window.ok());
    QQuickItem* body = window.item("body");
    const QPointF over(150, 120);
    // Up at the top, down to the end and past it, back up past the top.
    wheel(window, over, false);
    for (int notch = 0; notch < 30; ++notch) {
      wheel(window, over, true);
      KitWindow::waitFor([&] { return !body->property("moving").toBool(); }, "the body stops");
    }
    if (need > 200) {
      EXPECT_TRUE(body->property("atYEnd").toBool()) << need;
      EXPECT_GT(body->property("contentY").toDouble(), 0) << need;
    } else {
      EXPECT_DOUBLE_EQ(body->property("contentY").toDouble(), 0) << need;
    }
    for (int notch = 0; notch < 30; ++notch) {
      wheel(window, over, false);
      KitWindow::waitFor([&] { return !body->property("moving").toBool(); }, "the body stops");
    }
    EXPECT_TRUE(body->property("atYBeginning").toBool()) << need;
    EXPECT_EQ(window.root()->property("wheels").toInt(), 0) << need;
    // Beside the card the screen takes the wheel.
    wheel(window, {20, 300}, true);
    EXPECT_EQ(window.root()->property("wheels").toInt(), 1) << need;
  }
}

// The sheet's fixed height is its height, not its content's: a content that lays out less than
// the sheet fills it and holds still, in a window too short for the sheet too.
TEST(CardScrollTest, ASheetOfAFixedHeightScrollsOnlyWhatItsContentLaysOut) {
  auto engine = testing::kitEngine();
  const struct {
    const char* sheet;
    double contentImplicit;
    double contentHeight;
    double range;
  } table[] = {
      {"sheetHeight: 900", 200, 576, 0},  // the window leaves 576: the content fills that
      {"sheetHeight: 900", 700, 700, 124},
      {"sheetHeight: 320", 400, 400, 80},  // the content asks for more than the sheet
      {"", 700, 700, 124},
  };
  for (const auto& row : table) {
    const QByteArray body = QByteArray(R"(
  BottomSheet {
    anchors.fill: parent
    open: true
    )") + row.sheet + R"(
    Rectangle { objectName: "sheetContent"; implicitHeight: )" +
                            QByteArray::number(row.contentImplicit) + R"( }
  }
)";
    KitWindow window(*engine, body, Qt::RightToLeft, {400, 600});
    ASSERT_TRUE(window.ok());
    ASSERT_TRUE(window.has("sheetContent"));
    QQuickItem* scroll = window.item("bottomSheetBody");
    EXPECT_DOUBLE_EQ(window.item("sheetContent")->height(), row.contentHeight) << row.sheet;
    EXPECT_DOUBLE_EQ(scroll->property("contentHeight").toDouble() - scroll->height(), row.range)
        << row.sheet << " " << row.contentImplicit;
    EXPECT_EQ(scroll->property("interactive").toBool(), row.range > 0) << row.sheet;
  }
}

}  // namespace
}  // namespace dz::ui
