/*
 * Checks day counts and their Arabic labels against a fixed moment in New York. The fixture points
 * TZ at that zone, since daysAgo reads the day text in the device's zone, and restores the earlier
 * value afterwards. The helper ago turns a count into a day text, so the label table can be
 * written in days.
 */
#include "model/relative_day.h"

#include <cstdlib>

#include <date/date.h>
#include <date/tz.h>
#include <gtest/gtest.h>

namespace dz::model {
namespace {

using namespace std::chrono_literals;
using namespace date::literals;

class RelativeDay : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    ::setenv("TZ", "America/New_York", 1);
  }
  void TearDown() override {
    if (saved_.empty()) {
      ::unsetenv("TZ");
    } else {
      ::setenv("TZ", saved_.c_str(), 1);
    }
  }

  // 10:00 on 15 June 2025 in New York.
  static Instant now() {
    return date::locate_zone("America/New_York")
        ->to_sys(date::local_seconds(date::local_days(2025_y / 6 / 15)) + 10h);
  }

  static std::string ago(std::int64_t days) {
    return addDaysToDayString("2025-06-15", -days, "America/New_York");
  }

 private:
  std::string saved_;
};

TEST_F(RelativeDay, CountsWholeDaysFromTheStartOfToday) {
  EXPECT_EQ(daysAgo("2025-06-15", now()), 0);
  EXPECT_EQ(daysAgo("2025-06-14", now()), 1);
  EXPECT_EQ(daysAgo("2025-06-16", now()), -1);
  EXPECT_EQ(daysAgo("2024-06-15", now()), 365);
  // The unreadable text stands for the moment itself: later today, so 0.
  EXPECT_EQ(daysAgo("soon", now()), 0);
}

TEST_F(RelativeDay, DaylightSavingDaysStillCountAsWholeDays) {
  // 9 March 2025 has 23 hours in New York; 2 November has 25.
  const Instant march10 = date::locate_zone("America/New_York")
                              ->to_sys(date::local_seconds(date::local_days(2025_y / 3 / 10)));
  // From the start of 8 March to the start of 10 March is 47 hours, or 1.96 days; rounding gives 2
  // where truncation would give 1.
  EXPECT_EQ(daysAgo("2025-03-08", march10), 2);
  EXPECT_EQ(daysAgo("2025-03-09", march10), 1);
  const Instant november3 = date::locate_zone("America/New_York")
                                ->to_sys(date::local_seconds(date::local_days(2025_y / 11 / 3)));
  // Here the span is 49 hours, or 2.04 days, which also rounds to 2.
  EXPECT_EQ(daysAgo("2025-11-01", november3), 2);
}

TEST_F(RelativeDay, Labels) {
  // The values sit at the edges of the label ranges and of the rounding. 10 / 7 leaves 3, below
  // half, so 1 week; 11 / 7 leaves 4, above half, so 2. 45, 75 and 105 days are 1.5, 2.5 and 3.5
  // months and go to the even 2, 2 and 4.
  const struct {
    std::int64_t days;
    const char* label;
  } cases[] = {
      {-3, "اليوم"},      {0, "اليوم"},       {1, "أمس"},         {2, "2 أيام"},
      {6, "6 أيام"},      {7, "1 أسابيع"},    {10, "1 أسابيع"},   {11, "2 أسابيع"},
      {29, "4 أسابيع"},   {30, "1 أشهر"},     {45, "2 أشهر"},     {75, "2 أشهر"},
      {105, "4 أشهر"},    {400, "13 أشهر"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(relativeDayLabel(ago(c.days), now()), c.label) << c.days << " days ago";
  }
}

}  // namespace
}  // namespace dz::model
