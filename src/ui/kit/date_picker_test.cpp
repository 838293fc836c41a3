/*
 * Checks the date picker in three layers: monthGridDays and readDay as plain functions,
 * MonthGridModel with its month stepping and range, and the DatePicker in a window. Days travel as
 * "yyyy-mm-dd" text between them. The range includes both its ends, and a month can be shown only
 * if it holds a day that may be picked.
 */
#include "ui/kit/month_grid.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "ui/kit/gui_test_environment.h"
#include "ui/kit/testing/kit_window.h"

namespace dz::ui {
namespace {

namespace chr = std::chrono;
using testing::KitWindow;

// The grid always has 42 cells, six weeks from a Saturday. March 2025 fills cells 0 to 30, so 11
// days of April follow and the last cell is April 11. A cell outside the month can still be
// enabled, as April 2 is here.
TEST(DatePickerTest, MonthGridStartsOnTheSaturdayAndDisablesDaysOutsideTheRange) {
  // March 2025 begins on a Saturday; February 2026 on a Sunday.
  auto march = monthGridDays(chr::year(2025) / chr::March, readDay("2025-03-10"),
                             readDay("2025-04-02"));
  ASSERT_EQ(march.size(), 42u);
  EXPECT_EQ(march.front(), (MonthGridDay{"2025-03-01", 1, true, false}));
  EXPECT_EQ(march[8], (MonthGridDay{"2025-03-09", 9, true, false}));
  EXPECT_EQ(march[9], (MonthGridDay{"2025-03-10", 10, true, true}));
  EXPECT_EQ(march[30], (MonthGridDay{"2025-03-31", 31, true, true}));
  EXPECT_EQ(march[32], (MonthGridDay{"2025-04-02", 2, false, true}));
  EXPECT_EQ(march[33], (MonthGridDay{"2025-04-03", 3, false, false}));
  EXPECT_EQ(march.back().day, "2025-04-11");

  // Without bounds each checked day is enabled. February 2026 starts on a Sunday, so January 31
  // takes cell 0 and each February day sits at the index of its own number.
  const auto february = monthGridDays(chr::year(2026) / chr::February, std::nullopt, std::nullopt);
  EXPECT_EQ(february.front(), (MonthGridDay{"2026-01-31", 31, false, true}));
  EXPECT_EQ(february[1], (MonthGridDay{"2026-02-01", 1, true, true}));
  EXPECT_EQ(february[28].day, "2026-02-28");
  EXPECT_FALSE(february[29].inMonth);

  // Leap day, and malformed bounds that limit nothing.
  EXPECT_EQ(readDay("2024-02-29"), chr::year(2024) / chr::February / 29);
  // In turn: no leap day in 2025, a month without its zero, empty text, month 13, and a year that
  // is not a number.
  for (const char* bad : {"2025-02-29", "2025-2-01", "", "2025-13-01", "abcd-01-01"}) {
    EXPECT_FALSE(readDay(bad)) << bad;
  }
}

// The range touches three months, February to April, and the selected day lies in the middle one,
// so there is one step to take each way.
TEST(DatePickerTest, ModelFollowsTheSelectedDayAndStopsAtTheRange) {
  MonthGridModel model;
  QSignalSpy months(&model, &MonthGridModel::monthChanged);
  model.setFirstDay(QStringLiteral("2025-02-20"));
  model.setLastDay(QStringLiteral("2025-04-05"));
  model.setSelectedDay(QStringLiteral("2025-03-14"));
  EXPECT_EQ(model.month(), QStringLiteral("2025-03"));
  EXPECT_EQ(model.title(), QStringLiteral("مارس 2025"));
  EXPECT_EQ(model.dayTitle(QStringLiteral("2025-03-14")), QStringLiteral("14 مارس 2025"));
  EXPECT_EQ(model.weekdayNames().size(), 7);
  EXPECT_EQ(model.rowCount(), 42);
  // March 1 is row 0, so the 14th is row 13.
  EXPECT_TRUE(model.data(model.index(13), MonthGridModel::SelectedRole).toBool());
  EXPECT_FALSE(model.data(model.index(12), MonthGridModel::SelectedRole).toBool());

  EXPECT_TRUE(model.canShowPrevious() && model.canShowNext());
  model.showNext();
  EXPECT_EQ(model.month(), QStringLiteral("2025-04"));
  EXPECT_FALSE(model.canShowNext());
  model.showNext();  // nothing to pick after April 5th
  EXPECT_EQ(model.month(), QStringLiteral("2025-04"));
  model.showPrevious();
  model.showPrevious();
  EXPECT_EQ(model.month(), QStringLiteral("2025-02"));
  EXPECT_FALSE(model.canShowPrevious());
  // Three steps changed the month; a lower bound leaves room for a signal when the selected day
  // was set.
  EXPECT_GE(months.count(), 3);

  EXPECT_TRUE(model.isEnabled(QStringLiteral("2025-02-20")));
  EXPECT_FALSE(model.isEnabled(QStringLiteral("2025-02-19")));
  EXPECT_FALSE(model.isEnabled(QStringLiteral("2025-04-06")));
  // Text that is no day counts as disabled instead of falling back to some date.
  EXPECT_FALSE(model.isEnabled(QStringLiteral("garbage")));
}

// The picker shows screen.day and reports a pick through dayPicked; the label follows only because
// the handler writes the day back. The margin is set on the right so that a mirrored screen moves
// it to the left.
constexpr char kOrderDate[] = R"(
  id: screen
  property string day: "2025-03-14"
  DatePicker {
    objectName: "picker"
    anchors.right: parent.right
    anchors.rightMargin: 20
    y: 20
    selectedDay: screen.day
    firstDay: "2025-02-12"
    lastDay: "2025-04-13"
    accessibleName: "تاريخ الطلب"
    onDayPicked: (day) => screen.day = day
  }
)";

// The picker stays left to right in a right-to-left screen: Saturday's column is the left one.
TEST(DatePickerTest, OpensAMonthGridLaidOutLeftToRightAndPicksOnlyEnabledDays) {
  auto engine = testing::kitEngine();
  KitWindow window(*engine, kOrderDate, Qt::RightToLeft, {600, 600});
  ASSERT_TRUE(window.ok());
  EXPECT_EQ(window.item("datePickerLabel")->property("text").toString(),
            QStringLiteral("14 مارس 2025"));
  EXPECT_EQ(KitWindow::rect(window.item("picker")).left(), 20);  // placed by the mirrored screen

  window.click(KitWindow::rect(window.item("picker")).center());
  ASSERT_TRUE(window.has("datePickerGrid"));
  // Lets the opened grid come to rest before its positions are read.
  window.settle();
  const QRectF first = KitWindow::rect(window.item("day 2025-03-01"));   // a Saturday
  const QRectF second = KitWindow::rect(window.item("day 2025-03-02"));
  EXPECT_LT(first.left(), second.left());
  EXPECT_EQ(first.top(), second.top());
  EXPECT_GE(KitWindow::rect(window.item("popoverCard")).top(),
            KitWindow::rect(window.item("picker")).bottom());

  // Before the range: nothing happens; inside it: the owner gets the day and the grid closes.
  window.click(KitWindow::rect(window.item("previousMonth")).center());
  // February 11 is one day before firstDay, so the click must leave both the day and the open grid
  // alone.
  window.click(KitWindow::rect(window.item("day 2025-02-11")).center());
  EXPECT_EQ(window.root()->property("day").toString(), QStringLiteral("2025-03-14"));
  // The first day of the range itself can be picked. This click also needs the grid to have stayed
  // open after the refused one.
  window.click(KitWindow::rect(window.item("day 2025-02-12")).center());
  EXPECT_EQ(window.root()->property("day").toString(), QStringLiteral("2025-02-12"));
  EXPECT_TRUE(KitWindow::waitFor([&] { return !window.has("datePickerGrid"); }));
  EXPECT_EQ(window.item("datePickerLabel")->property("text").toString(),
            QStringLiteral("12 فبراير 2025"));
}

}  // namespace
}  // namespace dz::ui
