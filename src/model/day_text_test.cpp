/*
 * Checks how day texts, instants and time zones turn into one another, with fixed dates around
 * midnight, 05:00 and clock changes. Expected instants are built by two helpers, one from a wall
 * clock in a named zone and one from UTC, so they don't depend on the functions under test. Where
 * the device's zone matters, a ScopedDeviceZone sets it for the enclosing scope, and it has to be
 * in place before the first call that reads the zone. Texts that stand for the current moment are
 * checked against readings of the clock instead of a fixed value.
 */
#include "model/day_text.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <date/date.h>
#include <date/tz.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "model/testing/scoped_device_zone.h"

namespace dz::model {
namespace {

using namespace std::chrono_literals;
using date::local_days;
using ::testing::AnyOf;

using test::ScopedDeviceZone;

// The instant of a wall-clock time in a named zone.
Instant wallClock(const char* zone, date::year_month_day day, std::chrono::minutes time) {
  // Without a date::choose argument, to_sys throws for a local time that is skipped or occurs
  // twice, so callers must pick a time that exists exactly once on that day.
  return date::locate_zone(zone)->to_sys(date::local_seconds(local_days(day)) + time);
}

Instant utc(date::year_month_day day, std::chrono::minutes time = 0min) {
  return Instant(date::sys_days(day).time_since_epoch() + time);
}

TEST(BusinessDay, TurnsAtFiveInTheTenantZone) {
  using namespace date::literals;
  // 04:59 less five hours is 23:59 on 28 February; one minute later the result is midnight and the
  // day turns.
  EXPECT_EQ(businessDayString("Asia/Hebron", wallClock("Asia/Hebron", 2025_y / 3 / 1, 4h + 59min)),
            "2025-02-28");
  EXPECT_EQ(businessDayString("Asia/Hebron", wallClock("Asia/Hebron", 2025_y / 3 / 1, 5h)),
            "2025-03-01");
  EXPECT_EQ(businessDayString("Asia/Hebron", wallClock("Asia/Hebron", 2025_y / 3 / 1, 23h)),
            "2025-03-01");
}

TEST(BusinessDay, EmptyOrUnknownZoneMeansTheDevicesZone) {
  using namespace date::literals;
  ScopedDeviceZone tokyo("Asia/Tokyo");  // UTC+9
  // 19:59 UTC less five hours is 14:59 UTC, which is 23:59 on 1 March in Tokyo.
  const Instant before = utc(2025_y / 3 / 1, 19h + 59min);  // 04:59 on 2 March in Tokyo
  const Instant after = utc(2025_y / 3 / 1, 20h);           // 05:00 on 2 March in Tokyo
  for (const char* zone : {"", "Nowhere/Special"}) {
    EXPECT_EQ(businessDayString(zone, before), "2025-03-01") << zone;
    EXPECT_EQ(businessDayString(zone, after), "2025-03-02") << zone;
  }
  // A known zone wins over the device's: 20:00 UTC less five hours is 15:00 on 1 March in UTC,
  // though it is already 2 March in Tokyo.
  EXPECT_EQ(businessDayString("UTC", after), "2025-03-01");
}

TEST(BusinessDay, IsTheInstantFiveHoursEarlierAlsoOnTheNightsTheClocksChange) {
  using namespace date::literals;
  // Hebron moves from UTC+2 to UTC+3 at 02:00 on 12 April 2025 and back at 02:00 on
  // 25 October 2025. The day is that of the instant 18000 seconds earlier, as the platform
  // computes it: after the clocks go forward it turns at 06:00 local time, after they go back
  // at 04:00.
  const auto hebron = [](date::year_month_day day, std::chrono::minutes time) {
    return businessDayString("Asia/Hebron", wallClock("Asia/Hebron", day, time));
  };
  // 05:00 at UTC+3 is 02:00 UTC. Five hours earlier is 21:00 UTC on 11 April, when UTC+2 still
  // held, so the local time is 23:00 on the 11th.
  EXPECT_EQ(hebron(2025_y / 4 / 12, 5h), "2025-04-11");
  EXPECT_EQ(hebron(2025_y / 4 / 12, 5h + 59min), "2025-04-11");
  EXPECT_EQ(hebron(2025_y / 4 / 12, 6h), "2025-04-12");
  EXPECT_EQ(hebron(2025_y / 10 / 25, 3h + 59min), "2025-10-24");
  // 04:00 at UTC+2 is 02:00 UTC. Five hours earlier is 21:00 UTC on the 24th, which at UTC+3 is
  // exactly midnight of the 25th.
  EXPECT_EQ(hebron(2025_y / 10 / 25, 4h), "2025-10-25");
  EXPECT_EQ(hebron(2025_y / 10 / 25, 4h + 30min), "2025-10-25");
  // The day after each change turns at 05:00 again.
  EXPECT_EQ(hebron(2025_y / 4 / 13, 4h + 59min), "2025-04-12");
  EXPECT_EQ(hebron(2025_y / 4 / 13, 5h), "2025-04-13");
  EXPECT_EQ(hebron(2025_y / 10 / 26, 4h + 59min), "2025-10-25");
  EXPECT_EQ(hebron(2025_y / 10 / 26, 5h), "2025-10-26");
}

TEST(DayText, ReadsPiecesLeniently) {
  ScopedDeviceZone zone("UTC");
  // Month 0 shows the rollover below January: month index -1 shifts the year by -1 and leaves
  // month 12, so "2025-00-10" becomes 10 December 2024. No row has a negative number, because a
  // minus sign is taken as a separator before a piece is read.
  const struct {
    const char* text;
    const char* normalized;
  } cases[] = {
      {"2025-3-7", "2025-03-07"},
      {"2025-03-07", "2025-03-07"},
      {"2025--03--07-", "2025-03-07"},  // empty pieces are dropped
      {"+2025-+3-07", "2025-03-07"},
      {"2025-03-xx", "2025-02-28"},     // an unreadable piece is 0: day 0 of March
      {"2025-13-01", "2026-01-01"},     // month 13 rolls over
      {"2025-00-10", "2024-12-10"},
      {"2024-02-30", "2024-03-01"},
      {"2025-03-99999999999999999999", "2025-02-28"},  // beyond 64 bits reads as 0
      {"0001-01-01", "0001-01-01"},
  };
  for (const auto& c : cases) EXPECT_EQ(normalizeDayString(c.text), c.normalized) << c.text;
}

TEST(DayText, UnreadableTextsStandForTheCurrentMoment) {
  ScopedDeviceZone zone("UTC");
  // The first four have the wrong number of pieces: none, two, four and one. The last two split
  // well but fail the range checks: year 99999 is above 30000, and the month fits in 64 bits but
  // is above 720000.
  for (const char* text : {"", "2025-03", "2025-03-07-01", "today", "99999-01-01",
                           "2025-9999999999-01"}) {
    EXPECT_EQ(tryParseDayString(text), std::nullopt) << text;
    // The clock moves during the test, so the parsed moment is bracketed between a reading before
    // and a reading after.
    const Instant before = currentInstant();
    const Instant parsed = parseDayString(text);
    EXPECT_GE(parsed, before) << text;
    EXPECT_LE(parsed, currentInstant()) << text;
  }
  const std::string today = todayDayString();
  EXPECT_THAT(normalizeDayString("2025-03"), AnyOf(today, todayDayString()));
}

TEST(DayText, DaysAreReadAndWrittenInTheRightZone) {
  using namespace date::literals;
  ScopedDeviceZone tokyo("Asia/Tokyo");
  // Midnight of 7 March at UTC+9 is 15:00 UTC on the 6th; in Hebron, at UTC+2, it is 22:00 UTC.
  EXPECT_EQ(parseDayString("2025-03-07"), utc(2025_y / 3 / 6, 15h));
  EXPECT_EQ(parseDayStringInTimeZone("2025-03-07", "Asia/Hebron"), utc(2025_y / 3 / 6, 22h));
  EXPECT_EQ(parseDayStringInTimeZone("2025-03-07", ""), utc(2025_y / 3 / 6, 15h));
  EXPECT_EQ(parseDayStringInTimeZone("2025-03-07", "Atlantis/Capital"), utc(2025_y / 3 / 6, 15h));
  EXPECT_EQ(dateFromYearMonthDay(2025, 13, 1), parseDayString("2026-01-01"));
  EXPECT_EQ(dateFromYearMonthDay(2025, 3, 0), parseDayString("2025-02-28"));

  const Instant evening = utc(2025_y / 3 / 6, 20h);  // 05:00 on 7 March in Tokyo
  EXPECT_EQ(dayString(evening), "2025-03-07");
  EXPECT_EQ(dayStringInTimeZone(evening, "UTC"), "2025-03-06");
  EXPECT_EQ(dayStringInTimeZone(evening, "bogus"), "2025-03-07");

  const DayAndMonth parts = dayAndMonthParts("2025-03-07");
  EXPECT_EQ(parts.day, 7);
  EXPECT_EQ(parts.month, "03");
}

// The zone is named in the call, so no device zone is set. The result, 04:00 UTC, is the moment of
// the change itself: 00:00 by the old offset and 01:00 by the new one.
TEST(DayText, MidnightInADaylightSavingGapIsTheFirstInstantAfterIt) {
  using namespace date::literals;
  // Santiago skips from 00:00 to 01:00 on 7 September 2025 (UTC-4 to UTC-3).
  EXPECT_EQ(parseDayStringInTimeZone("2025-09-07", "America/Santiago"), utc(2025_y / 9 / 7, 4h));
}

TEST(DayText, AddsCalendarDays) {
  // Adding 24 hours instead of a calendar day would fail here: 25 October 2025 lasts 25 hours in
  // Hebron, so midnight plus 24 hours is still 23:00 on the 25th. The huge shift is rejected by
  // the range check before it is added, so it can't overflow.
  const struct {
    const char* text;
    std::int64_t days;
    const char* zone;
    const char* expected;
  } cases[] = {
      {"2025-02-28", 1, "Asia/Hebron", "2025-03-01"},
      {"2025-03-01", -1, "Asia/Hebron", "2025-02-28"},
      {"2024-02-28", 1, "UTC", "2024-02-29"},
      {"2025-12-31", 1, "", "2026-01-01"},
      // Across daylight-saving changes: always the next calendar day.
      {"2025-04-11", 1, "Asia/Hebron", "2025-04-12"},
      {"2025-04-12", 1, "Asia/Hebron", "2025-04-13"},
      {"2025-10-25", 1, "Asia/Hebron", "2025-10-26"},
      {"2025-03-08", 1, "America/New_York", "2025-03-09"},
      {"2025-03-09", 1, "America/New_York", "2025-03-10"},
      {"2025-11-02", -1, "America/New_York", "2025-11-01"},
      {"2025-09-06", 1, "America/Santiago", "2025-09-07"},
      {"2025-09-07", 1, "America/Santiago", "2025-09-08"},
      {"2025-03-01", 365, "Asia/Hebron", "2026-03-01"},
      {"2025-03-01", 0, "Asia/Hebron", "2025-03-01"},
      // A shift past the calendar keeps the day.
      {"2025-03-01", 9000000000000000000, "UTC", "2025-03-01"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(addDaysToDayString(c.text, c.days, c.zone), c.expected)
        << c.text << " + " << c.days << " in " << c.zone;
  }
  ScopedDeviceZone newYork("America/New_York");
  EXPECT_EQ(addDaysToDayString("2025-03-08", 2, ""), "2025-03-10");
}

TEST(DayText, TimestampsGiveTheirDayInTheDevicesZone) {
  {
    ScopedDeviceZone tokyo("Asia/Tokyo");
    // The blank is turned into "T" and the fraction dropped before parsing; 22:30 UTC is then
    // 07:30 on 2 March in Tokyo.
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01 22:30:00.123+00:00"), "2025-03-02");
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T22:30:00Z"), "2025-03-02");
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T14:59:59+00:00"), "2025-03-01");
    // Not an internet date-time: the first ten characters are read as a day text.
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01 22:30:00"), "2025-03-01");
    // An offset without minutes doesn't match "+hh:mm", so the text falls back to its first ten
    // characters and no zone shift takes place.
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T22:30:00+02"), "2025-03-01");
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T22:30:00.+00:00"), "2025-03-01");
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T22:30:00.123456789Z"), "2025-03-02");
    // Ten fraction digits are one too many, so this falls back to the written day, while the nine
    // digits above are still read as a timestamp.
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T22:30:00.1234567891Z"), "2025-03-01");
    // "2025-3-1T2": the last piece is no number, so day 0 of March.
    EXPECT_EQ(dayStringFromTimestamp("2025-3-1T22:30:00Z"), "2025-02-28");
    // The shape is right but 30 February is no date, so the stream parse fails; the fallback then
    // reads the day text, where day 30 rolls over to 2 March.
    EXPECT_EQ(dayStringFromTimestamp("2025-02-30T10:00:00Z"), "2025-03-02");
  }
  {
    ScopedDeviceZone losAngeles(":America/Los_Angeles");
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T05:00:00.5+00:00"), "2025-02-28");
    // 05:00 at UTC-3 is 08:00 UTC, exactly midnight in Los Angeles, so the day is just reached.
    EXPECT_EQ(dayStringFromTimestamp("2025-03-01T05:00:00-03:00"), "2025-03-01");
  }
  const std::string today = todayDayString();
  EXPECT_THAT(dayStringFromTimestamp("no date at all"), AnyOf(today, todayDayString()));
  EXPECT_THAT(dayStringFromTimestamp(""), AnyOf(today, todayDayString()));
}

}  // namespace
}  // namespace dz::model
