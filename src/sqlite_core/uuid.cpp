/*
 * Turns 16 random bytes into UUID text, overwriting the six bits that mark version and variant,
 * which leaves 122 random ones.
 */
#include "sqlite_core/uuid.h"

#include <array>
#include <cstdio>

#include <openssl/rand.h>

#include "sqlite_core/core_error.h"

namespace dz::core {

std::string randomUuid() {
  std::array<unsigned char, 16> bytes{};
  if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1) {
    throw CoreError("Could not draw random bytes for a UUID");
  }
  // Only the high bits are replaced: 0xe7 becomes 0x47 here, and 0xc5 becomes 0x85 below.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  char text[37];
  std::snprintf(text, sizeof text,
                "%02x%02x%02x%02x-%02x%02x-%02x%02x-%02x%02x-%02x%02x%02x%02x%02x%02x", bytes[0],
                bytes[1], bytes[2], bytes[3], bytes[4], bytes[5], bytes[6], bytes[7], bytes[8],
                bytes[9], bytes[10], bytes[11], bytes[12], bytes[13], bytes[14], bytes[15]);
  return std::string(text, 36);
}

}  // namespace dz::core
