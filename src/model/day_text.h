#pragma once
// Day texts and points in time. Business dates travel as day texts "YYYY-MM-DD" (written with
// "%04d-%02d-%02d", Gregorian calendar); creation times as ISO 8601 timestamps. A day stands for
// its first instant (00:00, or the first instant after a gap at midnight) in the zone it is
// read in. Two zones matter: the device's (display, ledgers, receipts) and the tenant's
// (TenantSettings::timezone), in which a business day begins at 05:00. An empty or unknown zone
// identifier always means the device's zone.
//
// Reading a day text: split at every "-" (empty pieces dropped); each piece is a decimal integer
// with an optional sign, or 0 when it is not one; exactly three pieces are needed, anything else
// stands for the current moment. Out-of-range months and days roll over as in the Gregorian
// calendar (month 13 is January of the next year, day 0 the last day of the month before).
//
// No function here fails: unreadable texts stand for the current moment and unknown zones for
// the device's. Instants passed in are expected within ±30000 years. All are safe from any
// thread.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace date {
class time_zone;
}

namespace dz::model {

// A point in time, to the millisecond (a range of millions of years, so any day text a rep can
// type stays representable).
using Instant = std::chrono::sys_time<std::chrono::milliseconds>;

// The current moment.
Instant currentInstant();

// How far back the business day reaches past midnight: a sale before 05:00 belongs to the day
// before.
inline constexpr std::chrono::seconds kBusinessDayOffset{18000};

// The first instant of the day in the device's zone; the current moment when the text is not
// three pieces or the date is beyond the calendar.
Instant parseDayString(std::string_view dayText);

// The same, or nullopt where parseDayString would take the current moment.
std::optional<Instant> tryParseDayString(std::string_view dayText);

// The same in `zone`, a zone of time_zones.h: a caller reading many texts asks for the
// device's zone once (deviceTimeZone() reads the system's setting on every call).
std::optional<Instant> tryParseDayString(std::string_view dayText, const date::time_zone* zone);

// The first instant of the day in the named zone; parseDayString when the zone is empty or
// unknown, the text is not three pieces, or the date is beyond the calendar.
Instant parseDayStringInTimeZone(std::string_view dayText, std::string_view timeZone);

// The first instant of that day in the device's zone, with Gregorian rollover; the current
// moment when the date is beyond the calendar.
Instant dateFromYearMonthDay(std::int64_t year, std::int64_t month, std::int64_t day);

// The day of `instant` in the device's zone, or in the named zone.
std::string dayString(Instant instant);
std::string dayStringInTimeZone(Instant instant, std::string_view timeZone);

// Today in the device's zone.
std::string todayDayString();

// The business day of `now` in the named zone: the day of the instant 18000 seconds before
// `now`. It turns at 05:00 local time, except on the nights the clocks change, when it turns at
// 05:00 of the offset in force five hours earlier (06:00 after the clocks go forward an hour,
// 04:00 after they go back).
std::string businessDayString(std::string_view timeZone, Instant now = currentInstant());

// The text read with parseDayString and written again in the device's zone: "2025-3-7" becomes
// "2025-03-07"; an unreadable text becomes today.
std::string normalizeDayString(std::string_view dayText);

// The day `days` calendar days after (before, when negative) the given one, counted in the
// named zone, so a daylight-saving change in between never shifts the result by a day.
std::string addDaysToDayString(std::string_view dayText, std::int64_t days,
                               std::string_view timeZone);

// The day, in the device's zone, of an ISO 8601 internet date-time ("2025-03-01T22:30:00Z",
// "2025-03-01 22:30:00.123+02:00"; a blank stands for the "T"; a zone designator is needed).
// A text that is no such timestamp yields normalizeDayString of its first ten characters.
std::string dayStringFromTimestamp(std::string_view timestamp);

// The day of the month and the two-digit month ("03") of a day text, read in the device's zone.
struct DayAndMonth {
  int day = 0;
  std::string month;
};
DayAndMonth dayAndMonthParts(std::string_view dayText);

}  // namespace dz::model
