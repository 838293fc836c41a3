/*
 * Moves the instant into the device's zone and subtracts the start of that local day; seconds are
 * cut off, so 14:05:59 gives "14:05".
 */
#include "state/clock_text.h"

#include <cstdio>

#include <date/tz.h>

#include "model/time_zones.h"

namespace dz::state {

std::string clockTimeText(model::Instant instant) {
  const auto local = date::make_zoned(model::deviceTimeZone(), instant).get_local_time();
  const date::hh_mm_ss time(local - date::floor<date::days>(local));
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()));
  return text;
}

}  // namespace dz::state
