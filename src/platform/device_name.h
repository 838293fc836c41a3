#pragma once
// The device's name as the system reports it (the host name here), which sign-in sends so that
// the platform can show reps where they are signed in. Safe from any thread.
#include <string>

namespace dz::platform {

// The host name; empty when the system has none.
std::string deviceName();

}  // namespace dz::platform
