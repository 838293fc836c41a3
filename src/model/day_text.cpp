#include "model/day_text.h"

#include <charconv>
#include <cstdio>
#include <optional>
#include <sstream>
#include <vector>

#include <date/date.h>

#include "model/time_zones.h"
#include "model/unicode_text.h"

namespace dz::model {

namespace {

using std::chrono::days;
using std::chrono::floor;
using std::chrono::milliseconds;

// Years the calendar arithmetic supports, well inside what date::year can hold.
constexpr std::int64_t kMaxYear = 30000;

// A piece of a day text: a decimal integer with an optional sign, else 0 (as is one that does
// not fit in 64 bits).
std::int64_t readPiece(std::string_view piece) {
  if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
  if (piece.empty() || piece.front() == '+') return 0;
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
  if (error != std::errc() || end != piece.data() + piece.size()) return 0;
  return value;
}

struct CivilDate {
  std::int64_t year, month, day;
};

std::optional<CivilDate> splitDayText(std::string_view text) {
  std::vector<std::int64_t> pieces;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('-', start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) pieces.push_back(readPiece(text.substr(start, end - start)));
    if (pieces.size() > 3) return std::nullopt;
    start = end + 1;
  }
  if (pieces.size() != 3) return std::nullopt;
  return CivilDate{pieces[0], pieces[1], pieces[2]};
}

bool yearInRange(std::int64_t year) { return year >= -kMaxYear && year <= kMaxYear; }

bool dayInRange(date::local_days day) {
  return yearInRange(static_cast<int>(date::year_month_day(day).year()));
}

// The Gregorian day of (year, month, day) with months and days rolling over; nullopt when the
// result lies beyond the supported years.
std::optional<date::local_days> gregorianDay(const CivilDate& date) {
  constexpr std::int64_t kMaxMonths = 12 * 2 * kMaxYear;
  constexpr std::int64_t kMaxDays = 366 * 2 * kMaxYear;
  if (!yearInRange(date.year) || date.month < -kMaxMonths || date.month > kMaxMonths ||
      date.day < -kMaxDays || date.day > kMaxDays) {
    return std::nullopt;
  }
  const std::int64_t monthIndex = date.month - 1;
  const std::int64_t yearShift = monthIndex >= 0 ? monthIndex / 12 : -((-monthIndex + 11) / 12);
  const std::int64_t year = date.year + yearShift;
  const std::int64_t month = monthIndex - yearShift * 12 + 1;
  if (!yearInRange(year)) return std::nullopt;
  const date::local_days first{date::year(static_cast<int>(year)) /
                               date::month(static_cast<unsigned>(month)) / 1};
  const date::local_days result = first + days(date.day - 1);
  if (!dayInRange(result)) return std::nullopt;
  return result;
}

// The first instant of a local day in a zone; when midnight falls in a daylight-saving gap,
// the first instant after it.
Instant firstInstant(const date::time_zone* zone, date::local_days day) {
  return zone->to_sys(date::local_seconds(day), date::choose::earliest);
}

std::string formatDay(date::local_days day) {
  const date::year_month_day ymd(day);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", static_cast<int>(ymd.year()),
                static_cast<int>(static_cast<unsigned>(ymd.month())),
                static_cast<int>(static_cast<unsigned>(ymd.day())));
  return buffer;
}

std::string dayIn(const date::time_zone* zone, Instant instant) {
  return formatDay(floor<days>(zone->to_local(instant)));
}

// True when `text` has the shape of `pattern`, where "#" stands for an ASCII digit and any
// other character for itself.
bool hasShape(std::string_view text, std::string_view pattern) {
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = text[i] >= '0' && text[i] <= '9';
    if (pattern[i] == '#' ? !digit : text[i] != pattern[i]) return false;
  }
  return true;
}

// The instant of a timestamp in the internet date-time form: date "T" time, an optional
// fraction of 1 to 9 digits, then "Z" or an offset "+hh:mm". nullopt for anything else.
std::optional<Instant> parseInternetDateTime(std::string_view text) {
  constexpr std::string_view kDateTime = "####-##-##T##:##:##";
  if (text.size() < kDateTime.size() || !hasShape(text.substr(0, kDateTime.size()), kDateTime)) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(kDateTime.size());
  if (!rest.empty() && rest.front() == '.') {
    std::size_t digits = 1;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 1 || digits > 10) return std::nullopt;
    // A fraction of a second never changes the day, so only whole seconds are read.
    rest.remove_prefix(digits);
  }
  std::string offset;
  if (rest == "Z") {
    offset = "+00:00";
  } else if (hasShape(rest, "+##:##") || hasShape(rest, "-##:##")) {
    offset = rest;
  } else {
    return std::nullopt;
  }
  std::istringstream in(std::string(text.substr(0, kDateTime.size())) + offset);
  date::sys_seconds instant;
  in >> date::parse("%FT%T%Ez", instant);
  if (in.fail()) return std::nullopt;
  return instant;
}

}  // namespace

Instant currentInstant() { return floor<milliseconds>(std::chrono::system_clock::now()); }

std::optional<Instant> tryParseDayString(std::string_view dayText) {
  return tryParseDayString(dayText, deviceTimeZone());
}

std::optional<Instant> tryParseDayString(std::string_view dayText, const date::time_zone* zone) {
  const std::optional<CivilDate> date = splitDayText(dayText);
  if (!date) return std::nullopt;
  const std::optional<date::local_days> day = gregorianDay(*date);
  if (!day) return std::nullopt;
  return firstInstant(zone, *day);
}

Instant parseDayString(std::string_view dayText) {
  return tryParseDayString(dayText).value_or(currentInstant());
}

Instant parseDayStringInTimeZone(std::string_view dayText, std::string_view timeZone) {
  const date::time_zone* zone = findTimeZone(timeZone);
  const std::optional<CivilDate> date = splitDayText(dayText);
  if (!zone || !date) return parseDayString(dayText);
  const std::optional<date::local_days> day = gregorianDay(*date);
  if (!day) return parseDayString(dayText);
  return firstInstant(zone, *day);
}

Instant dateFromYearMonthDay(std::int64_t year, std::int64_t month, std::int64_t day) {
  const std::optional<date::local_days> local = gregorianDay({year, month, day});
  if (!local) return currentInstant();
  return firstInstant(deviceTimeZone(), *local);
}

std::string dayString(Instant instant) { return dayIn(deviceTimeZone(), instant); }

std::string dayStringInTimeZone(Instant instant, std::string_view timeZone) {
  return dayIn(timeZoneOrDevice(timeZone), instant);
}

std::string todayDayString() { return dayString(currentInstant()); }

std::string businessDayString(std::string_view timeZone, Instant now) {
  // The offset is taken from the instant, not from the wall clock: the platform and the other
  // clients compute the business day the same way, and a sale must land on the same day for
  // all of them, also on the nights the clocks change.
  return dayIn(timeZoneOrDevice(timeZone), now - kBusinessDayOffset);
}

std::string normalizeDayString(std::string_view dayText) {
  return dayString(parseDayString(dayText));
}

std::string addDaysToDayString(std::string_view dayText, std::int64_t count,
                               std::string_view timeZone) {
  const date::time_zone* zone = timeZoneOrDevice(timeZone);
  Instant instant = parseDayStringInTimeZone(dayText, timeZone);
  // Calendar days: move the local date and keep the local time of day, whatever the offset.
  const auto local = zone->to_local(instant);
  const date::local_days day = floor<days>(local);
  constexpr std::int64_t kMaxShift = 366 * 2 * kMaxYear;
  if (count >= -kMaxShift && count <= kMaxShift && dayInRange(day + days(count))) {
    instant = floor<milliseconds>(zone->to_sys(local + days(count), date::choose::earliest));
  }
  return dayIn(zone, instant);
}

std::string dayStringFromTimestamp(std::string_view timestamp) {
  std::string text(timestamp);
  for (char& c : text) {
    if (c == ' ') c = 'T';
  }
  if (const std::optional<Instant> instant = parseInternetDateTime(text)) {
    return normalizeDayString(dayString(*instant));
  }
  return normalizeDayString(leadingGraphemes(timestamp, 10));
}

DayAndMonth dayAndMonthParts(std::string_view dayText) {
  const date::year_month_day ymd(floor<days>(deviceTimeZone()->to_local(parseDayString(dayText))));
  char month[8];
  std::snprintf(month, sizeof month, "%02d", static_cast<int>(static_cast<unsigned>(ymd.month())));
  return {static_cast<int>(static_cast<unsigned>(ymd.day())), month};
}

}  // namespace dz::model
