// The radio-free parts of the Qt Bluetooth adapter. The adapter itself (QtBleCentral) needs a
// Bluetooth adapter and the BlueZ daemon, which test machines do not have.
#include <chrono>
#include <cstdint>

#include <gtest/gtest.h>

#include "model/identifiers.h"
#include "platform/ble.h"
#include "platform/qt/ble_link.h"

namespace dz::platform {
namespace {

TEST(BleAdapter, IdentifierIsStableUpperCaseTextOfTheAddress) {
  const BleUuid id = bleIdentifierFromAddress(0xAABBCCDDEEFFULL);
  EXPECT_EQ(model::uuidUpperString(id), "00000000-0000-0000-0000-AABBCCDDEEFF");
  EXPECT_EQ(bleIdentifierFromAddress(0xAABBCCDDEEFFULL), id);
  EXPECT_EQ(bleAddressFromIdentifier(id), 0xAABBCCDDEEFFULL);
  // The remembered text reads back to the same address on a later launch.
  EXPECT_EQ(bleAddressFromIdentifier(*model::parseUuid("00000000-0000-0000-0000-0123456789AB")),
            0x0123456789ABULL);
  // Identifiers of other origin carry no address.
  EXPECT_EQ(bleAddressFromIdentifier(bleUuid16(0xFFE0)), std::nullopt);
}

TEST(BleAdapter, SixteenBitAliasesExpandOverTheBaseUuid) {
  EXPECT_EQ(model::uuidUpperString(bleUuid16(0xFFE0)), "0000FFE0-0000-1000-8000-00805F9B34FB");
  EXPECT_EQ(model::uuidUpperString(bleUuid16(0x18F0)), "000018F0-0000-1000-8000-00805F9B34FB");
}

TEST(BleAdapter, MaximumWriteFollowsTheMtu) {
  struct Case {
    int mtu;
    BleWriteType type;
    int expected;
  };
  const Case cases[] = {
      {23, BleWriteType::withoutResponse, 20},    // the default MTU
      {10, BleWriteType::withoutResponse, 20},    // never below the smallest MTU
      {103, BleWriteType::withoutResponse, 100},
      {247, BleWriteType::withoutResponse, 244},
      {600, BleWriteType::withoutResponse, 512},  // no attribute value is longer
      {23, BleWriteType::withResponse, 512},      // long writes
      {247, BleWriteType::withResponse, 512},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bleMaximumWriteValueLength(c.mtu, c.type), c.expected) << "mtu " << c.mtu;
  }
}

TEST(BleAdapter, PacerLetsABurstGoThenPacesByBytes) {
  using namespace std::chrono_literals;
  // 1000 bytes a second, bursts of 100 bytes: a 20-byte write costs 20 ms of drain time.
  WritePacer pacer(1000, 100);
  const WritePacer::Clock::time_point start{10s};
  auto now = start;
  int accepted = 0;
  while (pacer.canSend(now)) {
    pacer.recordWrite(now, 20);
    ++accepted;
  }
  EXPECT_EQ(accepted, 5);  // 100 bytes back to back
  EXPECT_FALSE(pacer.canSend(start));
  EXPECT_GT(pacer.nextSendTime(), start);
  EXPECT_TRUE(pacer.canSend(pacer.nextSendTime()));
  // Steady state: one 20-byte write every 20 ms.
  for (int i = 0; i < 3; ++i) {
    now = pacer.nextSendTime();
    pacer.recordWrite(now, 20);
    EXPECT_FALSE(pacer.canSend(now + 19ms));
    EXPECT_EQ(pacer.nextSendTime() - now, 20ms);
  }
  // After a long idle time the whole burst is available again.
  now = start + 10s;
  accepted = 0;
  while (pacer.canSend(now)) {
    pacer.recordWrite(now, 20);
    ++accepted;
  }
  EXPECT_EQ(accepted, 5);
  EXPECT_FALSE(pacer.canSend(now));
  pacer.reset();  // a new connection starts with a full burst
  EXPECT_TRUE(pacer.canSend(now));
}

}  // namespace
}  // namespace dz::platform
