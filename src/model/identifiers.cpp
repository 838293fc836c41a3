/*
 * Makes, prints and parses 16-byte UUIDs and keeps a lasting identifier for the device. Both kinds
 * of UUID take their random part from the same byte source; version 7 puts a millisecond timestamp
 * in front, so ids from different milliseconds sort by time. The device identifier is made on
 * first request and read back from the preferences afterwards.
 */
#include "model/identifiers.h"

#include <cstdio>
#include <cstdlib>
#include <random>

#include <openssl/rand.h>

#include "platform/preferences.h"

namespace dz::model {

void fillRandomBytes(std::span<std::uint8_t> out) {
  // RAND_bytes returns 1 only on success; after any other result every byte is filled from the
  // system's random device instead.
  if (RAND_bytes(out.data(), static_cast<int>(out.size())) == 1) return;
  std::random_device device;
  for (auto& byte : out) {
    const std::uint64_t value = (static_cast<std::uint64_t>(device()) << 32) | device();
    byte = static_cast<std::uint8_t>(value & 0xFF);
  }
}

Uuid uuidV7Bytes(std::uint64_t unixMillis) {
  Uuid bytes{};
  // The most significant byte goes first, which makes byte and text order follow time:
  // 0x0123456789AB gives 0x01 at i = 0 (shift 40) and 0xAB at i = 5 (shift 0).
  for (int i = 0; i < 6; ++i) {
    bytes[static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>((unixMillis >> (8 * (5 - i))) & 0xFF);
  }
  // This has to come before the two masks, since it would overwrite the version and variant bits
  // they set.
  fillRandomBytes(std::span<std::uint8_t>(bytes).subspan(6));
  // Version 7 goes in the high half of byte 6 and the variant in the top two bits of byte 8: a
  // random 0xC5 becomes 0x75 here and 0x85 there.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x70);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return bytes;
}

Uuid randomUuid() {
  Uuid bytes{};
  fillRandomBytes(bytes);
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);
  return bytes;
}

std::string uuidString(std::span<const std::uint8_t> bytes) {
  if (bytes.size() != 16) {
    std::fprintf(stderr, "uuidString: expected 16 bytes, got %zu\n", bytes.size());
    std::abort();
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens before these bytes give groups of 8-4-4-4-12 digits, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return text;
}

std::string uuidUpperString(std::span<const std::uint8_t> bytes) {
  std::string text = uuidString(bytes);
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'f') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

std::optional<Uuid> parseUuid(std::string_view text) {
  // The fixed length keeps every index below in range: 32 digits plus 4 hyphens.
  if (text.size() != 36) return std::nullopt;
  const auto nibble = [](char ch) -> int {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
  };
  Uuid bytes{};
  std::size_t at = 0;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) {
      if (text[at] != '-') return std::nullopt;
      ++at;
    }
    const int high = nibble(text[at]);
    const int low = nibble(text[at + 1]);
    // A hyphen or any other character where a digit belongs yields -1 and rejects the whole text.
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high * 16 + low);
    at += 2;
  }
  return bytes;
}

std::string uuidV7String(std::chrono::system_clock::time_point now) {
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which would wrap to a huge unsigned number; it
  // counts as 0.
  const std::uint64_t unixMillis = millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
  return uuidString(uuidV7Bytes(unixMillis));
}

std::string deviceIdentifier(platform::Preferences& preferences) {
  if (auto stored = preferences.getString(kDeviceIdentifierKey); stored && !stored->empty()) {
    return *stored;
  }
  // Linux has no per-vendor device identifier, so a random UUID stands in for it.
  std::string identifier = uuidUpperString(randomUuid());
  // Without this write every call would return a different identifier.
  preferences.set(kDeviceIdentifierKey, identifier);
  return identifier;
}

}  // namespace dz::model
