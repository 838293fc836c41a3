#pragma once
// How long ago a business day was, as a count and as the Arabic label the activity lists show.
// Days are read and "today" is taken in the device's zone. Pure apart from the clock; safe from
// any thread.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/day_text.h"

namespace dz::model {

// Whole days from the day to today: (start of today − parseDayString(dayText)) / 86400 s,
// rounded half away from zero. Positive for past days, 0 for today, negative for future ones.
// An unreadable text stands for `now`.
std::int64_t daysAgo(std::string_view dayText, Instant now = currentInstant());

// The same for a day already read, counted to `startOfToday` (startOfDay of now): for a caller
// that ages many days at once.
std::int64_t daysAgo(Instant day, Instant startOfToday);

// The first instant of the day `instant` falls on in `zone` (a zone of time_zones.h).
Instant startOfDay(Instant instant, const date::time_zone* zone);

// "اليوم" (today or later), "أمس" (1 day), "n أيام" (2–6 days), "n أسابيع" (7–29 days, n the
// nearest number of weeks, halves to even) or "n أشهر" (30 days and more, n the nearest number
// of 30-day months, halves to even). Counts in Western digits; the plural word throughout.
std::string relativeDayLabel(std::string_view dayText, Instant now = currentInstant());

}  // namespace dz::model
