/*
 * Converts device addresses to identifiers and back, and paces writes by tracking when the bytes
 * sent so far will have drained. Each recorded write pushes that moment later, and sending is
 * allowed while the backlog is shorter than the burst.
 */
#include "platform/qt/ble_link.h"

#include <algorithm>

namespace dz::platform {

BleUuid bleIdentifierFromAddress(std::uint64_t address) {
  BleUuid identifier{};
  for (int i = 0; i < 6; ++i) {
    identifier[static_cast<std::size_t>(10 + i)] =
        static_cast<std::uint8_t>((address >> (8 * (5 - i))) & 0xFF);
  }
  return identifier;
}

std::optional<std::uint64_t> bleAddressFromIdentifier(const BleUuid& identifier) {
  if (std::any_of(identifier.begin(), identifier.begin() + 10, [](auto b) { return b != 0; })) {
    return std::nullopt;
  }
  std::uint64_t address = 0;
  for (std::size_t i = 10; i < 16; ++i) address = (address << 8) | identifier[i];
  return address;
}

// The minimum of 1 prevents a division by zero, and bytesPerSecond_ must be initialised before
// burst_, whose value uses it.
WritePacer::WritePacer(int bytesPerSecond, int burstBytes)
    : bytesPerSecond_(std::max(bytesPerSecond, 1)), burst_(durationOf(std::max(burstBytes, 1))) {}

WritePacer::Clock::duration WritePacer::durationOf(int bytes) const {
  return std::chrono::duration_cast<Clock::duration>(std::chrono::nanoseconds(
      static_cast<std::int64_t>(bytes) * 1'000'000'000 / bytesPerSecond_));
}

// At 1000 bytes a second and a burst of 100, the limit is 100 ms: a backlog of 80 ms passes, 100
// ms does not.
bool WritePacer::canSend(Clock::time_point now) const { return drainedAt_ - now < burst_; }

void WritePacer::recordWrite(Clock::time_point now, int bytes) {
  // After idle time the count restarts at now, so unused time earns no more than one burst.
  drainedAt_ = std::max(drainedAt_, now) + durationOf(bytes);
}

WritePacer::Clock::time_point WritePacer::nextSendTime() const {
  // canSend holds once drainedAt_ − now < burst_, i.e. from drainedAt_ − burst_ on (plus the
  // smallest tick, as the comparison is strict).
  return drainedAt_ - burst_ + Clock::duration(1);
}

void WritePacer::reset() { drainedAt_ = {}; }

}  // namespace dz::platform
