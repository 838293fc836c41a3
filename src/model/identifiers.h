#pragma once
// Identifiers made on the device. Every row the app creates gets a version 7 UUID (48-bit Unix
// time in milliseconds, then random bits) as its id at the moment it is made, so a write can be
// stored, queued and uploaded later unchanged. Random bits come from the operating system's
// secure generator. All functions are safe to call from any thread, except deviceIdentifier,
// which is as thread-safe as the Preferences it is given (a read, then possibly a write).
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace dz::platform {
class Preferences;
}

namespace dz::model {

// A UUID as its 16 bytes, most significant first.
using Uuid = std::array<std::uint8_t, 16>;

// The preference key under which the device identifier is kept.
inline constexpr const char* kDeviceIdentifierKey = "dazoru.commerce.deviceID";

// The 16 bytes of a UUIDv7 for the given millisecond count: bytes 0-5 the low 48 bits of
// `unixMillis`, big-endian; byte 6 = (random & 0x0F) | 0x70; byte 7 random;
// byte 8 = (random & 0x3F) | 0x80; bytes 9-15 random.
Uuid uuidV7Bytes(std::uint64_t unixMillis);

// Fills `out` from the operating system's secure generator; where that fails, each byte is the
// low byte of a fresh value of the general random source instead, so it never fails.
void fillRandomBytes(std::span<std::uint8_t> out);

// A random (version 4, RFC variant) UUID.
Uuid randomUuid();

// The lower-case 8-4-4-4-12 text of exactly 16 bytes. Any other length is a programming error
// and stops the program.
std::string uuidString(std::span<const std::uint8_t> bytes);

// The same text in upper case, as the platform writes device and peripheral identifiers.
std::string uuidUpperString(std::span<const std::uint8_t> bytes);

// The bytes of an 8-4-4-4-12 UUID text, hexadecimal digits of either case; nullopt for any
// other text.
std::optional<Uuid> parseUuid(std::string_view text);

// The text of a new UUIDv7 for the given time, lower-case. A time before 1970 gives the time
// part 0. Ids made in different milliseconds sort by time as text.
std::string uuidV7String(
    std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The device identifier sent at sign-in: the non-empty text stored under
// kDeviceIdentifierKey, or else a new random UUID in upper-case text, which is stored there
// and returned. Stable across calls for as long as the stored entry is kept.
std::string deviceIdentifier(platform::Preferences& preferences);

}  // namespace dz::model
