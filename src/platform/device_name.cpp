/*
 * Returns gethostname's answer from a zeroed buffer whose last byte stays the terminator.
 */
#include "platform/device_name.h"

#include <unistd.h>

#include <array>

namespace dz::platform {

std::string deviceName() {
  std::array<char, 256> name{};
  if (gethostname(name.data(), name.size() - 1) != 0) return {};
  return std::string(name.data());
}

}  // namespace dz::platform
