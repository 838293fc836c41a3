/*
 * Builds full UUIDs from 16-bit aliases and works out how many bytes one write may carry.
 */
#include "platform/ble.h"

#include <algorithm>

namespace dz::platform {

BleUuid bleUuid16(std::uint16_t alias) {
  // The Bluetooth base UUID 00000000-0000-1000-8000-00805F9B34FB with the alias in bytes 2-3.
  BleUuid uuid{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
               0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
  uuid[2] = static_cast<std::uint8_t>(alias >> 8);
  uuid[3] = static_cast<std::uint8_t>(alias & 0xFF);
  return uuid;
}

int bleMaximumWriteValueLength(int mtu, BleWriteType type) {
  constexpr int kAttHeader = 3;
  constexpr int kMinimumMtu = 23;
  constexpr int kMaximumAttributeValue = 512;
  if (type == BleWriteType::withResponse) return kMaximumAttributeValue;
  // The minimum applies before the header comes off: MTU 0 counts as 23 and gives 20, 185 gives
  // 182, 600 gives 512.
  return std::min(std::max(mtu, kMinimumMtu) - kAttHeader, kMaximumAttributeValue);
}

}  // namespace dz::platform
