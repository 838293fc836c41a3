#pragma once
// The parts of the Qt Bluetooth adapter that need no radio: the stable peripheral identifier
// made from a device address, and the pacing of writes without response. Plain C++, pure.
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/ble.h"

namespace dz::platform {

// The identifier of the device with the 48-bit address `address`: ten zero bytes, then the
// address, most significant byte first, so AA:BB:CC:DD:EE:FF is
// 00000000-0000-0000-0000-AABBCCDDEEFF. The same device gets the same identifier on every
// launch, and the address can be read back from it to reconnect a remembered printer.
BleUuid bleIdentifierFromAddress(std::uint64_t address);

// The address inside an identifier made by bleIdentifierFromAddress; nullopt for any other.
std::optional<std::uint64_t> bleAddressFromIdentifier(const BleUuid& identifier);

// Paces writes without response. BlueZ queues them without telling the sender when the link or
// the printer is full, and a thermal printer's small buffer drops what arrives faster than it
// prints. The pacer lets `burstBytes` go out back to back and then `bytesPerSecond` on average
// (a leaky bucket over the bytes written). Pure: the caller supplies the time.
class WritePacer {
 public:
  using Clock = std::chrono::steady_clock;

  WritePacer(int bytesPerSecond, int burstBytes);

  // Whether a write may go out at `now`.
  bool canSend(Clock::time_point now) const;
  // Records a write of `bytes` made at `now`.
  void recordWrite(Clock::time_point now, int bytes);
  // The earliest time at which canSend turns true (a time not after `now` when it is already).
  Clock::time_point nextSendTime() const;
  // Forgets earlier writes (a new connection).
  void reset();

 private:
  Clock::duration durationOf(int bytes) const;

  int bytesPerSecond_;
  Clock::duration burst_;
  // When the bucket will have drained everything written so far.
  Clock::time_point drainedAt_{};
};

}  // namespace dz::platform
