/*
 * Logs the bytes the fake peripheral accepts and decodes jobs afresh from the whole log on each
 * query. Nothing is removed from the log, so a job keeps its index in jobs() and a caller can
 * count those already handled.
 */
#include "printing/testing/simulated_printer.h"

#include <span>
#include <utility>

namespace dz::printing::testing {

SimulatedPrinter::SimulatedPrinter(boost::asio::any_io_executor main,
                                   platform::BleUuid identifier, SimulatedPrinterOptions options)
    : peripheral_(std::make_shared<FakeBlePeripheral>(std::move(main), identifier,
                                                      std::move(options.name))) {
  constexpr std::uint32_t kRead = 0x02;
  constexpr std::uint32_t kNotify = 0x10;
  peripheral_->setServices({
      {platform::bleUuid16(0x180A), 0, {{platform::bleUuid16(0x2A29), kRead, 0}}},
      {options.printerService,
       0,
       {{platform::bleUuid16(0xFFE2), kNotify, 0},
        {platform::bleUuid16(0xFFE1), options.properties, 0}}},
  });
  peripheral_->setMtu(options.mtu);
  peripheral_->setWriteWithoutResponseBurst(options.burst);
  // The sink keeps this object's address while peripheral() shares ownership, so no write may
  // reach the peripheral once this object is gone.
  peripheral_->setSink(
      [this](const std::vector<std::uint8_t>& value) -> std::optional<platform::BleError> {
        received_.insert(received_.end(), value.begin(), value.end());
        if (onReceive_) return onReceive_();
        return std::nullopt;
      });
}

std::vector<EscPosDecodeResult> SimulatedPrinter::jobs() const {
  std::vector<EscPosDecodeResult> decoded;
  std::span<const std::uint8_t> rest(received_);
  while (!rest.empty()) {
    EscPosDecodeResult job = decodeEscPosJob(rest);
    // Malformed bytes end the loop as an unfinished job does, so nothing after them is decoded.
    if (job.status != EscPosDecodeResult::Status::complete) break;
    rest = rest.subspan(job.consumed);
    decoded.push_back(std::move(job));
  }
  return decoded;
}

EscPosDecodeResult SimulatedPrinter::pending() const {
  std::span<const std::uint8_t> rest(received_);
  // With 200 bytes received and whole jobs of 120 and 50, the last 30 remain.
  for (const auto& job : jobs()) rest = rest.subspan(job.consumed);
  return decodeEscPosJob(rest);
}

}  // namespace dz::printing::testing
