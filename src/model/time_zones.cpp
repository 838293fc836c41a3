/*
 * Resolves names to entries of the date library's tz database, which owns the zones behind the
 * returned pointers. A failed name lookup becomes nullptr in one place, and the device lookup and
 * the fallback build on that.
 */
#include "model/time_zones.h"

#include <cstdlib>
#include <stdexcept>
#include <string>

namespace dz::model {

const date::time_zone* deviceTimeZone() {
  if (const char* tz = std::getenv("TZ")) {
    std::string_view name(tz);
    // ":Asia/Hebron" is looked up as "Asia/Hebron"; a lone ":" leaves an empty name, which finds
    // nothing and falls through to the system's zone.
    if (!name.empty() && name.front() == ':') name.remove_prefix(1);
    if (const date::time_zone* zone = findTimeZone(name)) return zone;
  }
  try {
    return date::current_zone();
  } catch (const std::runtime_error&) {
    // No readable /etc/localtime: behave like the C library, which then uses UTC.
    return date::locate_zone("Etc/UTC");
  }
}

const date::time_zone* findTimeZone(std::string_view identifier) {
  if (identifier.empty()) return nullptr;
  try {
    return date::locate_zone(identifier);
  } catch (const std::runtime_error&) {
    return nullptr;  // not in the database
  }
}

const date::time_zone* timeZoneOrDevice(std::string_view identifier) {
  if (const date::time_zone* zone = findTimeZone(identifier)) return zone;
  return deviceTimeZone();
}

}  // namespace dz::model
