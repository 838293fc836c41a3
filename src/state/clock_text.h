#pragma once
// The clock time the sync pill shows for the last sync: "HH:MM" in the device's time zone.
#include <string>

#include "model/day_text.h"

namespace dz::state {

// The hour and minute of `instant` in the device's zone, written "%02d:%02d".
std::string clockTimeText(model::Instant instant);

}  // namespace dz::state
