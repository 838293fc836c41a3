#pragma once
// A thermal printer on a fake Bluetooth LE link: a FakeBlePeripheral that looks like a common
// receipt printer (a device-information service and a printer service with one writable
// characteristic) and reads the bytes written to it back as ESC/POS jobs, the way the printer
// would print them. Single-threaded, like the fake it is built on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "platform/ble.h"
#include "printing/escpos_decoder.h"
#include "printing/testing/fake_ble.h"

namespace dz::printing::testing {

struct SimulatedPrinterOptions {
  std::optional<std::string> name = std::string("MTP-II");
  // The service that holds the printer's write characteristic.
  platform::BleUuid printerService = platform::bleUuid16(0xFFE0);
  std::uint32_t properties = platform::kBlePropertyWriteWithoutResponse;
  int mtu = 23;
  // Writes without response accepted back to back before flow control pauses the sender.
  int burst = 4;
};

class SimulatedPrinter {
 public:
  SimulatedPrinter(boost::asio::any_io_executor main, platform::BleUuid identifier,
                   SimulatedPrinterOptions options = {});

  const std::shared_ptr<FakeBlePeripheral>& peripheral() const { return peripheral_; }

  // Every byte accepted so far, in order.
  const std::vector<std::uint8_t>& received() const { return received_; }
  // Called after every accepted write (the bytes are in received() by then). An error it returns
  // is the printer's answer to that write (see FakeBlePeripheral::setSink): a write with response
  // is confirmed with it.
  using OnReceive = std::function<std::optional<platform::BleError>()>;
  void setOnReceive(OnReceive onReceive) { onReceive_ = std::move(onReceive); }
  // The whole jobs received so far, decoded, in order.
  std::vector<EscPosDecodeResult> jobs() const;
  // The bytes after the last whole job, read as the start of a job: `incomplete` while a job
  // is still arriving (or nothing has), `malformed` when the bytes cannot be a job.
  EscPosDecodeResult pending() const;

 private:
  std::shared_ptr<FakeBlePeripheral> peripheral_;
  std::vector<std::uint8_t> received_;
  OnReceive onReceive_;
};

}  // namespace dz::printing::testing
