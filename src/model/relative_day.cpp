#include "model/relative_day.h"

#include <cmath>
#include <optional>

#include "model/time_zones.h"

namespace dz::model {

namespace {

// n / divisor rounded to the nearest integer, halves to the even one; n is not negative.
std::int64_t divideHalfEven(std::int64_t n, std::int64_t divisor) {
  const std::int64_t quotient = n / divisor;
  const std::int64_t twiceRemainder = 2 * (n % divisor);
  if (twiceRemainder > divisor) return quotient + 1;
  if (twiceRemainder < divisor) return quotient;
  return quotient % 2 == 0 ? quotient : quotient + 1;
}

}  // namespace

Instant startOfDay(Instant instant, const date::time_zone* zone) {
  return zone->to_sys(
      date::local_seconds(std::chrono::floor<std::chrono::days>(zone->to_local(instant))),
      date::choose::earliest);
}

std::int64_t daysAgo(Instant day, Instant startOfToday) {
  const double seconds = std::chrono::duration<double>(startOfToday - day).count();
  return static_cast<std::int64_t>(std::round(seconds / 86400));
}

std::int64_t daysAgo(std::string_view dayText, Instant now) {
  const date::time_zone* zone = deviceTimeZone();
  // An unreadable text stands for the given moment rather than the clock's, so a caller that
  // fixes `now` gets one consistent answer.
  return daysAgo(tryParseDayString(dayText, zone).value_or(now), startOfDay(now, zone));
}

std::string relativeDayLabel(std::string_view dayText, Instant now) {
  const std::int64_t n = daysAgo(dayText, now);
  if (n < 1) return "\u0627\u0644\u064A\u0648\u0645";  // اليوم
  if (n == 1) return "\u0623\u0645\u0633";              // أمس
  if (n < 7) return std::to_string(n) + " \u0623\u064A\u0627\u0645";  // أيام
  if (n < 30) return std::to_string(divideHalfEven(n, 7)) + " \u0623\u0633\u0627\u0628\u064A\u0639";  // أسابيع
  return std::to_string(divideHalfEven(n, 30)) + " \u0623\u0634\u0647\u0631";  // أشهر
}

}  // namespace dz::model
