#pragma once
// Time zones from the system's tz database: the device's zone and zones named by IANA
// identifiers ("Asia/Hebron"). Safe from any thread; the database is loaded once, on first use.
#include <string_view>

#include <date/tz.h>

namespace dz::model {

// The device's current zone: the zone the TZ environment variable names (with or without a
// leading ":"), as the C library reads it, else the system's zone (/etc/localtime), else UTC.
// Throws std::runtime_error only when the tz database itself is missing.
const date::time_zone* deviceTimeZone();

// The zone named by `identifier`, or nullptr when it is empty or names no known zone.
const date::time_zone* findTimeZone(std::string_view identifier);

// The zone named by `identifier`, or the device's zone when it is empty or unknown.
const date::time_zone* timeZoneOrDevice(std::string_view identifier);

}  // namespace dz::model
