#include "printing/testing/simulated_printer.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/async/test_main_executor.h"
#include "printing/escpos_job.h"
#include "printing/testing/fake_ble.h"

namespace dz::printing::testing {
namespace {

using platform::BleCentralState;
using platform::BleWriteType;

// Writes down every callback by name.
struct Recorder : platform::BleCentralDelegate, platform::BlePeripheralDelegate {
  std::vector<std::string> events;

  void centralDidUpdateState(platform::BleCentral&) override { events.push_back("state"); }
  void didDiscover(platform::BleCentral&, const std::shared_ptr<platform::BlePeripheral>&,
                   const platform::BleAdvertisement&, int) override {
    events.push_back("discover");
  }
  void didConnect(platform::BleCentral&, const std::shared_ptr<platform::BlePeripheral>&) override {
    events.push_back("connect");
  }
  void didFailToConnect(platform::BleCentral&, const std::shared_ptr<platform::BlePeripheral>&,
                        const std::optional<platform::BleError>&) override {
    events.push_back("fail");
  }
  void didDisconnect(platform::BleCentral&, const std::shared_ptr<platform::BlePeripheral>&,
                     const std::optional<platform::BleError>&) override {
    events.push_back("disconnect");
  }
  void didDiscoverServices(platform::BlePeripheral&,
                           const std::optional<platform::BleError>&) override {
    events.push_back("services");
  }
  void didDiscoverCharacteristics(platform::BlePeripheral&, const platform::BleService& service,
                                  const std::optional<platform::BleError>&) override {
    events.push_back("characteristics:" + std::to_string(service.characteristics.size()));
  }
  void isReadyToSendWriteWithoutResponse(platform::BlePeripheral&) override {
    events.push_back("ready");
  }
  void didWriteValue(platform::BlePeripheral&, const platform::BleCharacteristic&,
                     const std::optional<platform::BleError>& error) override {
    events.push_back(error ? "written:error" : "written");
  }
};

class SimulatedPrinterTest : public ::testing::Test {
 protected:
  platform::BleUuid id() const {
    platform::BleUuid value{};
    value[15] = 7;
    return value;
  }

  // Connects the printer and discovers its write characteristic.
  platform::BleCharacteristic connectAndDiscover(SimulatedPrinter& printer) {
    central.setDelegate(&recorder);
    printer.peripheral()->setDelegate(&recorder);
    central.connect(printer.peripheral());
    main.poll();
    printer.peripheral()->discoverServices();
    main.poll();
    const auto services = printer.peripheral()->services().value();
    for (const auto& service : services) printer.peripheral()->discoverCharacteristics(service);
    main.poll();
    const auto discovered = printer.peripheral()->services().value();
    for (const auto& service : discovered) {
      for (const auto& c : service.characteristics) {
        if (c.properties & platform::kBlePropertyWriteWithoutResponse) return c;
      }
    }
    ADD_FAILURE() << "no writable characteristic";
    return {};
  }

  engine::TestMainExecutor main;
  FakeBleCentral central{main.executor()};
  Recorder recorder;
};

using SimulatedPrinterFake = SimulatedPrinterTest;

TEST_F(SimulatedPrinterFake, NoCallbackIsDeliveredInsideAnOperation) {
  SimulatedPrinter printer(main.executor(), id(),
                           {.properties = platform::kBlePropertyWrite |
                                          platform::kBlePropertyWriteWithoutResponse});
  auto& peripheral = *printer.peripheral();
  central.setDelegate(&recorder);
  peripheral.setDelegate(&recorder);
  const auto step = [&](auto operation, std::vector<std::string> expected) {
    const std::size_t before = recorder.events.size();
    operation();
    EXPECT_EQ(recorder.events.size(), before) << "delivered inside the operation";
    main.poll();
    EXPECT_EQ(std::vector<std::string>(recorder.events.begin() + static_cast<long>(before),
                                       recorder.events.end()),
              expected);
  };
  step([] {}, {"state"});  // the report queued when the central was made
  step([&] { central.scanForPeripherals(false); central.advertise(printer.peripheral(), {}, -40); },
       {"discover"});
  step([&] { central.connect(printer.peripheral()); }, {"connect"});
  step([&] { peripheral.discoverServices(); }, {"services"});
  ASSERT_EQ(peripheral.services()->size(), 2u);
  step([&] { peripheral.discoverCharacteristics(peripheral.services()->at(1)); },
       {"characteristics:2"});
  const auto writable = peripheral.services()->at(1).characteristics.at(1);
  step([&] { peripheral.writeValue({1, 2, 3}, writable, BleWriteType::withResponse); },
       {"written"});
  step([&] { central.cancelConnection(printer.peripheral()); }, {"disconnect"});
  EXPECT_EQ(peripheral.violations(), 0);
}

TEST_F(SimulatedPrinterFake, FlowControlPausesTheSenderAndCountsOverruns) {
  SimulatedPrinter printer(main.executor(), id(), {.burst = 2});
  const auto writable = connectAndDiscover(printer);
  auto& peripheral = *printer.peripheral();
  recorder.events.clear();

  peripheral.writeValue({1}, writable, BleWriteType::withoutResponse);
  EXPECT_TRUE(peripheral.canSendWriteWithoutResponse());
  peripheral.writeValue({2}, writable, BleWriteType::withoutResponse);
  EXPECT_FALSE(peripheral.canSendWriteWithoutResponse());
  peripheral.writeValue({3}, writable, BleWriteType::withoutResponse);  // dropped
  EXPECT_EQ(peripheral.violations(), 1);
  main.poll();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"ready"});
  EXPECT_TRUE(peripheral.canSendWriteWithoutResponse());

  // Held: no ready callback until released.
  peripheral.holdFlowControl(true);
  peripheral.writeValue({4}, writable, BleWriteType::withoutResponse);
  peripheral.writeValue({5}, writable, BleWriteType::withoutResponse);
  main.poll();
  EXPECT_FALSE(peripheral.canSendWriteWithoutResponse());
  peripheral.holdFlowControl(false);
  main.poll();
  EXPECT_TRUE(peripheral.canSendWriteWithoutResponse());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"ready", "ready"}));
  EXPECT_EQ(printer.received(), (std::vector<std::uint8_t>{1, 2, 4, 5}));

  // A value longer than one packet is refused, as the stack would.
  peripheral.writeValue(std::vector<std::uint8_t>(21), writable, BleWriteType::withoutResponse);
  EXPECT_EQ(peripheral.violations(), 2);
}

TEST_F(SimulatedPrinterFake, AnEndedLinkDropsQueuedCallbacksAndRefusesWrites) {
  SimulatedPrinter printer(main.executor(), id(),
                           {.properties = platform::kBlePropertyWrite |
                                          platform::kBlePropertyWriteWithoutResponse});
  const auto writable = connectAndDiscover(printer);
  auto& peripheral = *printer.peripheral();
  recorder.events.clear();

  peripheral.writeValue({1}, writable, BleWriteType::withResponse);
  central.dropConnection(printer.peripheral(), platform::BleError{"gone"});
  main.poll();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"disconnect"});  // no "written"
  peripheral.writeValue({2}, writable, BleWriteType::withoutResponse);
  EXPECT_EQ(peripheral.violations(), 1);

  // Switching the radio off ends a connection without any callback but the state report.
  central.connect(printer.peripheral());
  main.poll();
  recorder.events.clear();
  central.setState(BleCentralState::poweredOff);
  main.poll();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"state"});
  EXPECT_FALSE(peripheral.connected());
}

using SimulatedPrinterDecoding = SimulatedPrinterTest;

TEST_F(SimulatedPrinterDecoding, ReadsJobsBackFromTheChunksItReceives) {
  SimulatedPrinter printer(main.executor(), id(), {.burst = 0});
  const auto writable = connectAndDiscover(printer);
  auto& peripheral = *printer.peripheral();

  std::vector<std::uint8_t> raster(3 * 130);
  for (std::size_t i = 0; i < raster.size(); ++i) raster[i] = static_cast<std::uint8_t>(i * 13);
  const ByteBuffer job = buildEscPosJob(130, 3, raster, 4);
  const auto send = [&](const ByteBuffer& bytes, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; at += 20) {
      peripheral.writeValue(ByteBuffer(bytes.begin() + static_cast<long>(at),
                                       bytes.begin() + static_cast<long>(std::min(to, at + 20))),
                            writable, BleWriteType::withoutResponse);
    }
  };
  send(job, 0, 200);
  EXPECT_TRUE(printer.jobs().empty());
  EXPECT_EQ(printer.pending().status, EscPosDecodeResult::Status::incomplete);
  send(job, 200, job.size());
  send(job, 0, job.size());  // a second job after the first

  const auto jobs = printer.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  for (const auto& decoded : jobs) {
    EXPECT_EQ(decoded.bitmap.height, 130);
    EXPECT_EQ(decoded.bitmap.bytesPerRow, 3);
    EXPECT_EQ(decoded.bitmap.data, raster);
    EXPECT_EQ(decoded.bandCount, 2u);
    EXPECT_EQ(decoded.feedLines, 4);
  }
  peripheral.writeValue({0x00, 0x01}, writable, BleWriteType::withoutResponse);
  EXPECT_EQ(printer.pending().status, EscPosDecodeResult::Status::malformed);
  EXPECT_EQ(peripheral.violations(), 0);
}

}  // namespace
}  // namespace dz::printing::testing
