/*
 * Drives a PrinterManager through scanning, connecting, reconnecting and printing against a fake
 * Bluetooth central and simulated printers, and checks its state, its last error, the saved
 * printer and the bytes that arrive. The fixture owns one test executor, one preferences store and
 * the raster that stands for a rendered receipt; the manager and the central are replaced
 * together, while the preferences live on. Work that the manager or the fakes post runs only
 * inside main.poll(), so an expectation before a poll describes the immediate effect of a call and
 * one after it the settled result. A test therefore makes the manager first, then a printer on its
 * central, and then scans, discovers, connects and prints.
 */
#include "printing/printer_manager.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/async/test_main_executor.h"
#include "model/identifiers.h"
#include "platform/preferences.h"
#include "printing/escpos_job.h"
#include "printing/receipt_builder.h"
#include "printing/testing/fake_ble.h"
#include "printing/testing/simulated_printer.h"
#include "printing/thermal_render.h"

namespace dz::printing {
namespace {

using platform::BleCentralState;
using platform::BleError;
using platform::BleUuid;
using platform::bleUuid16;
using platform::kBlePropertyWrite;
using platform::kBlePropertyWriteWithoutResponse;
using testing::FakeBleCentral;
using testing::FakeBlePeripheral;
using testing::SimulatedPrinter;
using testing::SimulatedPrinterOptions;

// Builds an identifier that differs only in its last byte, so idOf(0xCD) reads
// A0000000-0000-0000-0000-0000000000CD as text. Tests that write saved identifiers as literals
// depend on this layout.
BleUuid idOf(std::uint8_t last) {
  BleUuid id{};
  id[0] = 0xA0;
  id[15] = last;
  return id;
}

// A raster of `rows` rows, 72 bytes each (576 dots), with a pattern that shows any reordering.
MonoBitmap patternBitmap(int rows) {
  MonoBitmap bitmap{576, rows, 72, {}};
  bitmap.data.resize(static_cast<std::size_t>(rows) * 72);
  for (std::size_t i = 0; i < bitmap.data.size(); ++i) {
    // Neighbouring bytes differ by 7, and the row number shifts the pattern: row 0 starts with 0,
    // row 1 (i = 72) with 505 & 0xFF = 249. Swapped or lost chunks therefore change the received
    // data.
    bitmap.data[i] = static_cast<std::uint8_t>((i * 7 + i / 72) & 0xFF);
  }
  return bitmap;
}

// Records completions: how often, with what, and what the manager showed at that moment.
struct CompletionLog {
  std::vector<bool> results;
  std::vector<PrinterState> states;

  // The returned callback keeps a pointer to this log and a reference to the manager, so both must
  // outlive the job. Resetting a log with `log = {}` is fine, because the object stays at its
  // address.
  PrinterManager::Completion recorder(const PrinterManager& manager) {
    return [this, &manager](bool success) {
      results.push_back(success);
      // Reading the state inside the callback shows whether the manager had already left
      // `printing` when it reported the result, which a check after the call could not tell.
      states.push_back(manager.state().get());
    };
  }
};

// Shared setup for the groups below. A test may call makeManager() more than once; this gives a
// new central with fresh counters and no known printers, but keeps whatever `preferences` holds.
class PrinterManagerTest : public ::testing::Test {
 protected:
  // Makes the manager over a fake central that reports `initial` once polled.
  void makeManager(BleCentralState initial = BleCentralState::poweredOn) {
    // The factory has to run during construction, since makePrinter() uses `central` right after
    // this function, in one test even before the first poll.
    manager = std::make_unique<PrinterManager>(
        main.executor(),
        [&](boost::asio::any_io_executor executor) {
          central = std::make_shared<FakeBleCentral>(executor, initial);
          // The renderer reads `bitmap` through a reference at print time, so a test can swap or
          // reset the raster after the manager exists.
          return central;
        },
        preferences, [&](const ReceiptData&) { return bitmap; });
    states.clear();
    // Assigning to the scoped connection drops the watch on the former manager, so `states` gets
    // changes from the current one only.
    stateWatch = manager->state().observe([this](PrinterState s) { states.push_back(s); });
  }

  std::unique_ptr<SimulatedPrinter> makePrinter(std::uint8_t id,
                                                SimulatedPrinterOptions options = {}) {
    auto printer = std::make_unique<SimulatedPrinter>(main.executor(), idOf(id), options);
    // Registering the peripheral lets the central find it by identifier alone, which a
    // reconnection without a scan depends on. It also means that makeManager() has to come first.
    central->addKnown(printer->peripheral());
    return printer;
  }

  void discover(const std::shared_ptr<FakeBlePeripheral>& peripheral, int rssi = -60,
                std::optional<std::string> name = std::nullopt) {
    // Without an explicit name the peripheral's own name is put into the advertisement. A test of
    // an advertisement that has no name must call advertise() itself.
    central->advertise(peripheral, {name ? name : peripheral->name()}, rssi);
    main.poll();
  }

  const DiscoveredPrinter& entryFor(const std::shared_ptr<FakeBlePeripheral>& peripheral) {
    for (const auto& entry : manager->discovered().get()) {
      if (entry.id == peripheral->identifier()) return entry;
    }
    // ADD_FAILURE marks the test as failed but lets it go on; the fatal ASSERT macros cannot be
    // used in a function that returns a value. The static entry below gives the returned reference
    // something that outlives the call.
    ADD_FAILURE() << "not discovered";
    static const DiscoveredPrinter none;
    return none;
  }

  // A new manager, Bluetooth on, with a printer made from `options` connected and ready.
  std::unique_ptr<SimulatedPrinter> readyPrinter(std::uint8_t id = 1,
                                                 SimulatedPrinterOptions options = {}) {
    makeManager();
    // This poll lets the manager react to Bluetooth being on before the printer is known to the
    // new central. In a test that loops, the identifier saved by the former round thus finds
    // nothing, and the connect request made below is the first one counted.
    main.poll();
    auto printer = makePrinter(id, options);
    connectReady(*printer);
    return printer;
  }

  // Scans, discovers `peripheral` and asks to connect it.
  void beginConnect(const std::shared_ptr<FakeBlePeripheral>& peripheral) {
    manager->startScan();
    discover(peripheral);
    // Nothing is polled after connect(), so callers get the manager while it is still connecting
    // and can check or disturb that phase.
    manager->connect(entryFor(peripheral));
  }

  // Scans, discovers and connects `printer` until the manager is ready.
  void connectReady(SimulatedPrinter& printer) {
    beginConnect(printer.peripheral());
    main.poll();
    // A failed ASSERT leaves only this helper, not the test that called it, so the caller's later
    // checks still run.
    ASSERT_EQ(manager->state().get(), PrinterState::ready);
  }

  ReceiptData receipt;  // the renderer of the fixture ignores it and returns `bitmap`
  engine::TestMainExecutor main;
  platform::MemoryPreferences preferences;
  std::shared_ptr<FakeBleCentral> central;
  // Forty rows make 2880 raster bytes, more than 16 chunks even at the largest size of 180. A
  // printer that pauses after two or three chunks thus leaves the job unfinished.
  std::optional<MonoBitmap> bitmap = patternBitmap(40);
  // Declared after the executor, the preferences and the raster, so it is destroyed before them;
  // the manager and its renderer refer to these. The watch further down goes earlier still, before
  // the `states` it writes to.
  std::unique_ptr<PrinterManager> manager;
  std::vector<PrinterState> states;
  boost::signals2::scoped_connection stateWatch;
};

// --- scanning ---------------------------------------------------------------------------------

class PrinterManagerScan : public PrinterManagerTest {};

TEST_F(PrinterManagerScan, WhileBluetoothIsOffNothingHappens) {
  makeManager();
  main.poll();
  auto printer = makePrinter(1);
  manager->startScan();
  discover(printer->peripheral());
  ASSERT_EQ(manager->discovered()->size(), 1u);

  central->setState(BleCentralState::poweredOff);
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::poweredOff);
  manager->startScan();
  EXPECT_EQ(manager->state().get(), PrinterState::poweredOff);
  EXPECT_EQ(manager->discovered()->size(), 1u);  // keeps its entries
  // The one start counted is the scan from before Bluetooth went off; the second startScan() never
  // reached the central, and it left no error either.
  EXPECT_EQ(central->scanStarts(), 1);
  EXPECT_FALSE(manager->lastError().get());
}

TEST_F(PrinterManagerScan, SignalUpdatesInPlaceAndNewPrintersSortStably) {
  makeManager();
  main.poll();
  auto a = makePrinter(1);
  auto b = makePrinter(2);
  auto c = makePrinter(3);
  auto d = makePrinter(4);
  manager->startScan();
  EXPECT_EQ(manager->state().get(), PrinterState::scanning);
  discover(a->peripheral(), -60, "A");
  discover(b->peripheral(), -70, "B");
  // Joins names and signal strengths in list order, so one comparison covers order, names and
  // values. The minus sign of the signal acts as the separator, as in "A-60B-70".
  const auto order = [&] {
    std::string names;
    for (const auto& entry : manager->discovered().get()) {
      names += entry.name + std::to_string(entry.rssi);
    }
    return names;
  };
  EXPECT_EQ(order(), "A-60B-70");
  // A again, weaker and renamed: one entry, updated where it stands, no re-sort.
  discover(a->peripheral(), -80, "A2");
  EXPECT_EQ(order(), "A2-80B-70");
  // A new printer sorts the whole list; one of equal signal stays behind the earlier one.
  discover(c->peripheral(), -75, "C");
  // The insertion of C also puts A2 in its place: at -80 it had stayed in front of B (-70) since
  // its update, and now it goes last.
  EXPECT_EQ(order(), "B-70C-75A2-80");
  discover(d->peripheral(), -70, "D");
  EXPECT_EQ(order(), "B-70D-70C-75A2-80");
}

TEST_F(PrinterManagerScan, NamesComeFromTheAdvertisementElseThePeripheral) {
  makeManager();
  main.poll();
  struct Case {
    std::optional<std::string> peripheralName;
    std::optional<std::string> advertisedName;
    std::optional<std::string> listed;  // nullopt: ignored
  };
  const Case cases[] = {
      {"Own", "Advertised", "Advertised"},
      {"Own", std::nullopt, "Own"},
      {"Own", "", std::nullopt},  // an advertised empty name is not replaced
      {std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  // Each case uses a new identifier, 10 to 14, so no peripheral from an earlier case is met again.
  std::uint8_t id = 10;
  for (const Case& c : cases) {
    auto peripheral = std::make_shared<FakeBlePeripheral>(main.executor(), idOf(id++),
                                                          c.peripheralName);
    manager->startScan();  // a fresh list each time
    // Advertised directly rather than through discover(), which would fill a missing name from the
    // peripheral and so hide the manager's own fallback.
    central->advertise(peripheral, {c.advertisedName}, -50);
    main.poll();
    if (c.listed) {
      ASSERT_EQ(manager->discovered()->size(), 1u);
      EXPECT_EQ(manager->discovered()->front().name, *c.listed);
    } else {
      EXPECT_TRUE(manager->discovered()->empty());
    }
  }
}

// stopScan() acts at once, before any poll. On a ready printer it must change nothing, since
// otherwise a late call from a screen that scans would end a working connection.
TEST_F(PrinterManagerScan, StopScanEndsOnlyAScan) {
  makeManager();
  main.poll();
  manager->startScan();
  manager->stopScan();
  EXPECT_EQ(manager->state().get(), PrinterState::disconnected);
  EXPECT_FALSE(central->scanning());

  auto printer = makePrinter(1);
  connectReady(*printer);
  manager->stopScan();
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
}

// --- connecting -------------------------------------------------------------------------------

class PrinterManagerConnect : public PrinterManagerTest {};

// The expected scores behave like a sum: a known service counts 2 and write with response counts
// 1, so known with both write types gives 2 + 1 = 3 and an unknown service without response gives
// 0. Without a write property the result is -1, whatever the service. A 128-bit service identifier
// can be known just like a 16-bit one.
TEST_F(PrinterManagerConnect, ScoresCharacteristicsByServiceAndWriteType) {
  const BleUuid other = bleUuid16(0x1234);
  const BleUuid known128 = {0x49, 0x53, 0x53, 0x43, 0xFE, 0x7D, 0x4A, 0xE5,
                            0x8F, 0xA9, 0x9F, 0xAF, 0xD2, 0x05, 0xE4, 0x55};
  struct Case {
    BleUuid service;
    std::uint32_t properties;
    int score;
  };
  const Case cases[] = {
      {bleUuid16(0xFFE0), kBlePropertyWrite, 3},
      {bleUuid16(0x18F0), kBlePropertyWrite | kBlePropertyWriteWithoutResponse, 3},
      {bleUuid16(0xFF00), kBlePropertyWriteWithoutResponse, 2},
      {known128, kBlePropertyWriteWithoutResponse, 2},
      {other, kBlePropertyWrite, 1},
      {other, kBlePropertyWriteWithoutResponse, 0},
      {other, 0x02 | 0x10, -1},  // read and notify only
      {bleUuid16(0xFFE0), 0x02, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(writeCharacteristicScore(c.service, c.properties), c.score);
  }
}

// One manager serves the three cases, so from the second on, the scan and connection start while
// the former printer is still ready. The characteristic chosen is not read from the manager but
// from the handle on the recorded writes.
TEST_F(PrinterManagerConnect, ChoosesTheBestCharacteristicAcrossServices) {
  makeManager();
  main.poll();
  struct Case {
    const char* what;
    std::vector<platform::BleService> services;
    int chosenIndex;  // position of the expected characteristic among all, in order
    platform::BleWriteType type;
  };
  const Case cases[] = {
      {"a known service's write-without-response beats another's write",
       {{bleUuid16(0x1234), 0, {{bleUuid16(0x1), kBlePropertyWrite, 0}}},
        {bleUuid16(0xFFE0), 0, {{bleUuid16(0x2), kBlePropertyWriteWithoutResponse, 0}}}},
       1,
       platform::BleWriteType::withoutResponse},
      {"between two writes of known services the first reported wins",
       {{bleUuid16(0x18F0), 0, {{bleUuid16(0x1), kBlePropertyWrite, 0}}},
        {bleUuid16(0xFF00), 0, {{bleUuid16(0x2), kBlePropertyWrite, 0}}}},
       0,
       platform::BleWriteType::withResponse},
      {"write and write-without-response together take writes with response",
       {{bleUuid16(0xFFE0),
         0,
         {{bleUuid16(0x1), kBlePropertyWriteWithoutResponse, 0},
          {bleUuid16(0x2), kBlePropertyWrite | kBlePropertyWriteWithoutResponse, 0}}}},
       1,
       platform::BleWriteType::withResponse},
  };
  std::uint8_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A bare peripheral is enough here, since only the target and type of the writes are checked
    // and no job is decoded.
    auto peripheral = std::make_shared<FakeBlePeripheral>(main.executor(), idOf(id++), "P");
    peripheral->setServices(c.services);
    beginConnect(peripheral);
    main.poll();
    ASSERT_EQ(manager->state().get(), PrinterState::ready);
    bool done = false;
    manager->print(receipt, [&](bool ok) { done = ok; });
    main.poll();
    EXPECT_TRUE(done);
    // Handles are numbered service, its characteristics, next service, …
    int expectedHandle = 0;
    int index = 0;
    // In the first case the services take handles 1 and 3 and their characteristics 2 and 4, so
    // chosenIndex 1 gives handle 4. Starting at 1 and stepping once per service skips the
    // service's own handle.
    int handle = 1;
    for (const auto& service : c.services) {
      ++handle;
      for (std::size_t i = 0; i < service.characteristics.size(); ++i, ++handle, ++index) {
        if (index == c.chosenIndex) expectedHandle = handle;
      }
    }
    ASSERT_FALSE(peripheral->writes().empty());
    for (const auto& write : peripheral->writes()) {
      EXPECT_EQ(write.characteristicHandle, expectedHandle);
      EXPECT_EQ(write.type, c.type);
    }
  }
}

// The identifier holds hex letters in A0 and CD, so text in lower case would fail the comparison.
// The state is `connecting` and the scan has ended as soon as connect() returns; the name and the
// saved identifier are checked once the printer is ready.
TEST_F(PrinterManagerConnect, ReadyPrinterIsRememberedInUpperCase) {
  makeManager();
  main.poll();
  auto printer = makePrinter(0xCD);
  beginConnect(printer->peripheral());
  EXPECT_EQ(manager->state().get(), PrinterState::connecting);
  EXPECT_FALSE(central->scanning());
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
  EXPECT_EQ(manager->connectedName().get(), "MTP-II");
  EXPECT_EQ(preferences.getString(kSavedPrinterKey), "A0000000-0000-0000-0000-0000000000CD");
}

TEST_F(PrinterManagerConnect, FailuresDisconnectWithTheirTexts) {
  struct Case {
    const char* what;
    std::function<void(FakeBlePeripheral&)> arrange;
    std::string lastError;
    // How often the manager asks the central to cancel: 0 where the connection never came up, 1
    // where the link was up but the printer turned out to be unusable.
    int cancels;
  };
  const Case cases[] = {
      {"connection failed with a platform text",
       [](FakeBlePeripheral& p) {
         p.setConnectOutcome(FakeBlePeripheral::ConnectOutcome::fail, BleError{"Peer refused"});
       },
       "Peer refused", 0},
      {"connection failed without one",
       [](FakeBlePeripheral& p) { p.setConnectOutcome(FakeBlePeripheral::ConnectOutcome::fail); },
       kConnectFailedText, 0},
      {"service discovery failed",
       [](FakeBlePeripheral& p) { p.setServiceDiscoveryError(BleError{"GATT error"}); },
       "GATT error", 1},
      {"no services", [](FakeBlePeripheral& p) { p.setServices({}); }, kNoServicesText, 1},
      {"no writable characteristic",
       [](FakeBlePeripheral& p) {
         p.setServices({{bleUuid16(0xFFE0), 0, {{bleUuid16(0xFFE1), 0x02 | 0x10, 0}}}});
       },
       kNoWriteCharacteristicText, 1},
  };
  std::uint8_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    makeManager();
    main.poll();
    auto printer = makePrinter(id++);
    c.arrange(*printer->peripheral());
    // Remembered, so that a disconnection would normally be followed by a reconnection.
    preferences.set(kSavedPrinterKey, model::uuidUpperString(printer->peripheral()->identifier()));
    beginConnect(printer->peripheral());
    main.poll();
    EXPECT_EQ(manager->state().get(), PrinterState::disconnected);
    EXPECT_EQ(manager->lastError().get(), c.lastError);
    EXPECT_EQ(central->cancelRequests(), c.cancels);
    // The manager's own cancellation is not undone by reconnecting (and failing again).
    EXPECT_EQ(central->connectRequests(), 1);
    EXPECT_FALSE(printer->peripheral()->connected());
    // The preferences outlive the manager, so without this the next round would start with a
    // remembered printer.
    preferences.remove(kSavedPrinterKey);
  }
}

TEST_F(PrinterManagerConnect, ConnectClearsTheLastError) {
  makeManager();
  main.poll();
  // A null completion is allowed: the refusal is still recorded in lastError, at once and without
  // a poll.
  manager->print(receipt, nullptr);
  ASSERT_EQ(manager->lastError().get(), kPrinterNotConnectedText);
  auto printer = makePrinter(1);
  beginConnect(printer->peripheral());
  EXPECT_EQ(manager->lastError().get(), std::nullopt);
}

// The connection attempt is still running when the scan starts. Its outcome arrives in the poll
// and must be ignored, or a printer the user has moved away from would be saved and the scan state
// overwritten.
TEST_F(PrinterManagerConnect, AScanStartedWhileConnectingKeepsThePrinterFromBecomingReady) {
  makeManager();
  main.poll();
  auto printer = makePrinter(1);
  beginConnect(printer->peripheral());
  manager->startScan();
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::scanning);
  EXPECT_FALSE(preferences.contains(kSavedPrinterKey));
  EXPECT_EQ(manager->connectedName().get(), std::nullopt);
}

// Only one link is kept. The saved identifier moves to the second printer, so a later reconnection
// goes there and not to the first.
TEST_F(PrinterManagerConnect, ConnectingAnotherPrinterCancelsTheFirst) {
  makeManager();
  main.poll();
  auto first = makePrinter(1);
  auto second = makePrinter(2);
  connectReady(*first);
  beginConnect(second->peripheral());
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
  EXPECT_FALSE(first->peripheral()->connected());
  EXPECT_TRUE(second->peripheral()->connected());
  EXPECT_EQ(preferences.getString(kSavedPrinterKey),
            model::uuidUpperString(second->peripheral()->identifier()));
}

// --- remembering and reconnecting -------------------------------------------------------------

class PrinterManagerReconnect : public PrinterManagerTest {};

TEST_F(PrinterManagerReconnect, RememberedPrinterIsConnectedWhenBluetoothComesOn) {
  struct Case {
    const char* what;
    std::optional<std::string> saved;
    PrinterState after;
  };
  const Case cases[] = {
      {"a known printer", "A0000000-0000-0000-0000-000000000001", PrinterState::ready},
      {"nothing remembered", std::nullopt, PrinterState::disconnected},
      {"not an identifier", "printer-1", PrinterState::disconnected},
      {"a printer the system does not know", "A0000000-0000-0000-0000-0000000000EE",
       PrinterState::disconnected},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.saved) preferences.set(kSavedPrinterKey, *c.saved);
    // The identifier is saved before the manager exists and the central starts as `unknown`, so
    // nothing may connect until the state turns to poweredOn. No scan is involved: the printer has
    // to be found by its identifier alone.
    makeManager(BleCentralState::unknown);
    auto printer = makePrinter(1);
    main.poll();
    EXPECT_EQ(manager->state().get(), PrinterState::unknown);
    central->setState(BleCentralState::poweredOn);
    main.poll();
    EXPECT_EQ(manager->state().get(), c.after);
    preferences.remove(kSavedPrinterKey);
  }
}

TEST_F(PrinterManagerReconnect, BluetoothReportedOnWhileReadyChangesNothing) {
  auto printer = readyPrinter(1);
  // Reports the same state again. Handling it like a fresh power-on would connect a printer that
  // is already ready, which the request count of 1 rules out.
  central->setState(BleCentralState::poweredOn);
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
  EXPECT_EQ(central->connectRequests(), 1);
}

TEST_F(PrinterManagerReconnect, ALostLinkIsRestoredOnlyWhileAPrinterIsRemembered) {
  auto printer = readyPrinter(1);
  central->dropConnection(printer->peripheral(), BleError{"Connection timed out"});
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::ready);  // reconnected
  // One request from the first connection and one from the reconnection, which happened within a
  // single poll.
  EXPECT_EQ(central->connectRequests(), 2);
  EXPECT_FALSE(manager->lastError().get());  // only a job records a link loss

  // The manager must look at the preferences when the link is lost and not rely on having been
  // connected before: with the entry gone, the same loss ends in `disconnected` and no third
  // request.
  preferences.remove(kSavedPrinterKey);
  central->dropConnection(printer->peripheral(), std::nullopt);
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::disconnected);
  EXPECT_EQ(manager->connectedName().get(), std::nullopt);
  EXPECT_EQ(central->connectRequests(), 2);
}

// Turning Bluetooth off clears the connected name but not the saved identifier. The manager must
// not take the peripheral from before the power-off for a live link, or it would skip the
// reconnection.
TEST_F(PrinterManagerReconnect, BluetoothOffAndOnAgainReconnectsTheStalePrinter) {
  auto printer = readyPrinter(1);
  central->setState(BleCentralState::poweredOff);
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::poweredOff);
  EXPECT_EQ(manager->connectedName().get(), std::nullopt);
  central->setState(BleCentralState::poweredOn);
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
  EXPECT_TRUE(printer->peripheral()->connected());
}

// --- printing ---------------------------------------------------------------------------------

class PrinterManagerPrint : public PrinterManagerTest {};

// Without response, the maximum write is the MTU less 3 bytes, so MTU 103 gives chunks of 100 and
// MTU 23 the lower limit of 20. With response, the same MTU of 23 still allows 180, because the
// limit there does not follow the MTU.
TEST_F(PrinterManagerPrint, ChunksAreTheMaximumWriteClampedToTwentyToOneEighty) {
  struct Case {
    int mtu;
    std::uint32_t properties;
    std::size_t chunk;
  };
  const Case cases[] = {
      {515, kBlePropertyWriteWithoutResponse, 180},  // maximum write 512
      {247, kBlePropertyWriteWithoutResponse, 180},  // 244
      {103, kBlePropertyWriteWithoutResponse, 100},
      {23, kBlePropertyWriteWithoutResponse, 20},
      {23, kBlePropertyWrite, 180},  // with response: long writes of 512
  };
  // The raster is 20 * 72 = 1440 bytes; the rest is 8 fixed bytes of the job and 8 for the header
  // of its one band.
  bitmap = patternBitmap(20);  // a job of 8 + 8 + 1440 bytes
  const ByteBuffer job = buildEscPosJob(20, 72, bitmap->data, kReceiptFeedLines);
  std::uint8_t id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE("mtu " + std::to_string(c.mtu));
    auto printer = readyPrinter(id++, {.properties = c.properties, .mtu = c.mtu, .burst = 0});
    std::optional<bool> result;
    manager->print(receipt, [&](bool ok) { result = ok; });
    main.poll();
    ASSERT_EQ(result, true);
    const auto& writes = printer->peripheral()->writes();
    // Division rounded up: 1456 bytes need 9 writes of 180, 15 of 100 or 73 of 20. The loop below
    // leaves out the last write, which may be shorter.
    ASSERT_EQ(writes.size(), (job.size() + c.chunk - 1) / c.chunk);
    for (std::size_t i = 0; i + 1 < writes.size(); ++i) EXPECT_EQ(writes[i].value.size(), c.chunk);
    EXPECT_EQ(printer->received(), job);
    EXPECT_EQ(printer->peripheral()->violations(), 0);
  }
}

TEST_F(PrinterManagerPrint, SplitIntoChunksKeepsOrderAndRemainder) {
  ByteBuffer bytes(1000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
  // 1000 bytes are five chunks of 180 and a remainder of 100. The last two checks below fix the
  // edges: no bytes give no chunk, and exactly 180 give one chunk without an empty one after it.
  const auto chunks = splitIntoChunks(180, bytes);
  ASSERT_EQ(chunks.size(), 6u);
  EXPECT_EQ(chunks.back().size(), 100u);
  ByteBuffer joined;
  for (const auto& chunk : chunks) joined.insert(joined.end(), chunk.begin(), chunk.end());
  EXPECT_EQ(joined, bytes);
  EXPECT_TRUE(splitIntoChunks(180, {}).empty());
  EXPECT_EQ(splitIntoChunks(180, ByteBuffer(180)).size(), 1u);
}

TEST_F(PrinterManagerPrint, WithResponseOneChunkIsInFlightUntilConfirmed) {
  auto printer = readyPrinter(1, {.properties = kBlePropertyWrite});
  bitmap = patternBitmap(10);  // 736 bytes: five chunks of 180 and less
  CompletionLog log;
  manager->print(receipt, log.recorder(*manager));
  EXPECT_EQ(manager->state().get(), PrinterState::printing);
  // print() itself hands over the first chunk. The other four need the poll, because each waits
  // for the confirmation of the one before.
  EXPECT_EQ(printer->peripheral()->writes().size(), 1u);
  main.poll();
  EXPECT_EQ(printer->peripheral()->writes().size(), 5u);
  EXPECT_EQ(log.results, std::vector<bool>{true});
  EXPECT_EQ(log.states, std::vector<PrinterState>{PrinterState::ready});
}

// A job written with response succeeds only once the printer has confirmed its last chunk, and
// fails when the printer refuses it; handing the chunk over is not enough.
class PrinterWithResponseCompletion : public PrinterManagerTest {};

TEST_F(PrinterWithResponseCompletion, TheLastChunksConfirmationDecides) {
  for (const bool lastRefused : {false, true}) {
    SCOPED_TRACE(lastRefused ? "last chunk refused" : "last chunk confirmed");
    auto printer = readyPrinter(lastRefused ? 2 : 1, {.properties = kBlePropertyWrite});
    bitmap = patternBitmap(10);  // 736 bytes: five chunks
    auto& peripheral = *printer->peripheral();
    // With confirmations held, a poll cannot finish the job by itself; each step has to be
    // released by confirmHeldWrites().
    peripheral.holdWriteConfirmations(true);
    CompletionLog log;
    manager->print(receipt, log.recorder(*manager));
    // Each chunk goes out only after the one before was confirmed.
    for (std::size_t sent = 1; sent < 5; ++sent) {
      main.poll();
      ASSERT_EQ(peripheral.writes().size(), sent);
      EXPECT_TRUE(log.results.empty());
      // Set while the fourth chunk waits for its confirmation, so that the next write, the fifth
      // and last, is the one refused. Set a round earlier, it would hit the fourth chunk and end
      // the job too soon.
      if (lastRefused && sent == 4) peripheral.failNextWriteWithResponse(BleError{"Write failed"});
      ASSERT_EQ(peripheral.confirmHeldWrites(), 1u);
      main.poll();
    }
    // The last chunk has been handed over, not confirmed: the job is still printing.
    main.poll();
    EXPECT_TRUE(log.results.empty());
    EXPECT_EQ(manager->state().get(), PrinterState::printing);
    // Releases the answer to the last chunk, and only this produces the single result: true if it
    // was confirmed, false if it was refused.
    ASSERT_EQ(peripheral.confirmHeldWrites(), 1u);
    main.poll();
    EXPECT_EQ(log.results, std::vector<bool>{!lastRefused});
  }
}

TEST_F(PrinterManagerPrint, WithoutResponseFollowsFlowControl) {
  auto printer = readyPrinter(1, {.mtu = 23, .burst = 3});
  CompletionLog log;
  manager->print(receipt, log.recorder(*manager));
  // The burst of three goes out inside print(). The manager must then stop and wait until the
  // printer signals room again, which happens in the poll.
  EXPECT_EQ(printer->peripheral()->writes().size(), 3u);  // then the printer is full
  EXPECT_TRUE(log.results.empty());
  main.poll();
  EXPECT_EQ(log.results, std::vector<bool>{true});
  // Comparing with a freshly built job shows that no chunk was lost, repeated or moved across the
  // pauses.
  EXPECT_EQ(printer->received(), buildEscPosJob(40, 72, bitmap->data, 4));
  EXPECT_EQ(printer->peripheral()->violations(), 0);
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
}

TEST_F(PrinterManagerPrint, RefusalsAndFailuresReportFalseWithTheirTexts) {
  makeManager();
  main.poll();
  // Not connected: refused, state unchanged.
  CompletionLog refused;
  manager->print(receipt, refused.recorder(*manager));
  // The refusal is reported before print() returns, so callers must be ready for a completion that
  // runs inside their own call. The same holds for the failed rendering below.
  EXPECT_EQ(refused.results, std::vector<bool>{false});
  EXPECT_EQ(manager->state().get(), PrinterState::disconnected);
  EXPECT_EQ(manager->lastError().get(), kPrinterNotConnectedText);

  auto printer = makePrinter(1, {.properties = kBlePropertyWrite});
  connectReady(*printer);
  // The receipt gives no image.
  bitmap.reset();
  CompletionLog unrendered;
  manager->print(receipt, unrendered.recorder(*manager));
  EXPECT_EQ(unrendered.results, std::vector<bool>{false});
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
  EXPECT_EQ(manager->lastError().get(), kReceiptRenderFailedText);

  // A write with response fails: the job ends, the printer stays ready, nothing is resent.
  bitmap = patternBitmap(10);
  printer->peripheral()->failNextWriteWithResponse(BleError{"Write not permitted"});
  CompletionLog failed;
  manager->print(receipt, failed.recorder(*manager));
  main.poll();
  EXPECT_EQ(failed.results, std::vector<bool>{false});
  // The manager is back at `ready` before it calls the completion, so a completion may start the
  // next job on the same printer.
  EXPECT_EQ(failed.states, std::vector<PrinterState>{PrinterState::ready});
  EXPECT_EQ(manager->lastError().get(), "Write not permitted");
  // The refused write is not recorded, so an empty list shows that none of the later chunks was
  // sent after the failure.
  EXPECT_TRUE(printer->peripheral()->writes().empty());
}

TEST_F(PrinterManagerPrint, ASecondPrintDuringAJobIsRefusedAndTheFirstGoesOn) {
  auto printer = readyPrinter(1, {.burst = 2});
  CompletionLog first;
  CompletionLog second;
  manager->print(receipt, first.recorder(*manager));
  manager->print(receipt, second.recorder(*manager));
  EXPECT_EQ(second.results, std::vector<bool>{false});
  // A busy printer is refused with the same text as a missing one, since print() accepts a job
  // only in `ready`. The refusal must not touch the running job or its completion.
  EXPECT_EQ(manager->lastError().get(), kPrinterNotConnectedText);
  EXPECT_EQ(manager->state().get(), PrinterState::printing);
  main.poll();
  EXPECT_EQ(first.results, std::vector<bool>{true});
  EXPECT_EQ(manager->lastError().get(), std::nullopt);  // cleared by the success
  EXPECT_EQ(printer->jobs().size(), 1u);
}

TEST_F(PrinterManagerPrint, AnEmptyRasterSendsAJobWithoutBands) {
  auto printer = readyPrinter(1);
  // A bitmap without rows is still an image, unlike an empty optional, so the job is sent and
  // succeeds.
  bitmap = MonoBitmap{};
  CompletionLog log;
  manager->print(receipt, log.recorder(*manager));
  main.poll();
  EXPECT_EQ(log.results, std::vector<bool>{true});
  // ESC @ resets the printer, ESC a 0 aligns to the left and ESC d 4 feeds four lines. These are
  // the 8 fixed bytes that surround the raster of an ordinary job.
  EXPECT_EQ(printer->received(),
            (ByteBuffer{0x1B, 0x40, 0x1B, 0x61, 0x00, 0x1B, 0x64, 0x04}));
}

// --- a job meets the end of its link ----------------------------------------------------------

class PrinterManagerJobEnd : public PrinterManagerTest {
 protected:
  // Connects a printer that takes three chunks at a time, then holds further ones, and starts
  // a job that needs more; `completion` replaces the fixture's log.
  void startJob(PrinterManager::Completion completion = {}) {
    printer = readyPrinter(1, {.burst = 3});
    // Must come before print(): otherwise the next poll would let the printer take more chunks,
    // and the job could finish before the test breaks the link.
    printer->peripheral()->holdFlowControl(true);
    // The recorder is made here and not by the caller, because it refers to the manager that
    // readyPrinter() has just created.
    manager->print(receipt, completion ? std::move(completion) : log.recorder(*manager));
    ASSERT_EQ(manager->state().get(), PrinterState::printing);
  }

  std::unique_ptr<SimulatedPrinter> printer;
  CompletionLog log;
};

TEST_F(PrinterManagerJobEnd, UnpairCompletesTheJobBeforeCancellingAndForgetsThePrinter) {
  startJob();
  // The job ends, the state changes and the saved identifier goes within this call. The
  // disconnection itself arrives in the later poll, and by then nothing is remembered that could
  // trigger a reconnection.
  manager->unpair();
  EXPECT_EQ(log.results, std::vector<bool>{false});
  EXPECT_EQ(manager->state().get(), PrinterState::disconnected);
  EXPECT_FALSE(preferences.contains(kSavedPrinterKey));
  EXPECT_EQ(manager->connectedName().get(), std::nullopt);
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::disconnected);
  EXPECT_EQ(central->connectRequests(), 1);  // no reconnection
  EXPECT_FALSE(printer->peripheral()->connected());
}

TEST_F(PrinterManagerJobEnd, UnpairRunsTheCompletionWhileTheLinkIsStillUp) {
  // Stays -1 if the completion never runs, so the 0 expected below shows both that it ran and that
  // no cancellation had been asked for by then.
  int cancelsSeen = -1;
  std::optional<bool> secondResult;
  startJob([&](bool ok) {
    log.results.push_back(ok);
    cancelsSeen = central->cancelRequests();
    // A print from the completion cannot start a job on a printer being forgotten.
    manager->print(receipt, [&](bool again) { secondResult = again; });
  });
  manager->unpair();
  EXPECT_EQ(log.results, std::vector<bool>{false});
  EXPECT_EQ(cancelsSeen, 0);
  EXPECT_EQ(secondResult, false);
  EXPECT_EQ(manager->state().get(), PrinterState::disconnected);
}

TEST_F(PrinterManagerJobEnd, ALinkLostDuringAJobFailsItAndReconnects) {
  struct Case {
    std::optional<BleError> error;
    std::string lastError;
  };
  const Case cases[] = {
      {std::nullopt, kDisconnectedWhilePrintingText},
      {BleError{"The connection has timed out unexpectedly."},
       "The connection has timed out unexpectedly."},
  };
  for (const Case& c : cases) {
    log = {};
    startJob();
    // Drops the states passed through while connecting and starting the job, so that the list
    // compared below begins with the loss of the link.
    states.clear();
    central->dropConnection(printer->peripheral(), c.error);
    main.poll();
    EXPECT_EQ(log.results, std::vector<bool>{false});
    // Not through `ready`: the printer is gone until the reconnection finds it again.
    EXPECT_EQ(states, (std::vector<PrinterState>{PrinterState::disconnected,
                                                 PrinterState::connecting, PrinterState::ready}));
    // The automatic reconnection leaves the error in place, unlike the scan and connect a user
    // starts. Otherwise the reason for the failed print would vanish within the same poll.
    EXPECT_EQ(manager->lastError().get(), c.lastError);
    EXPECT_EQ(manager->state().get(), PrinterState::ready);  // the same printer, reconnected
    // Each round has its own central, so the count is again one first connection and one
    // reconnection.
    EXPECT_EQ(central->connectRequests(), 2);
    EXPECT_EQ(printer->peripheral()->violations(), 0);
  }
}

TEST_F(PrinterManagerJobEnd, APrintFromTheFailedJobsCompletionIsNotOrphaned) {
  std::vector<bool> retried;
  startJob([&](bool ok) {
    log.results.push_back(ok);
    log.states.push_back(manager->state().get());
    // Retries from inside the failure report, as an app might. The retry has its own completion
    // that does not print again, so its refusal cannot turn into an endless chain.
    if (!ok) manager->print(receipt, [&](bool again) { retried.push_back(again); });
  });
  central->dropConnection(printer->peripheral(), std::nullopt);
  main.poll();
  EXPECT_EQ(log.results, std::vector<bool>{false});
  EXPECT_NE(log.states.front(), PrinterState::ready);  // the link is gone: not ready
  EXPECT_EQ(retried, std::vector<bool>{false});        // refused at once, not left hanging
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
  EXPECT_EQ(printer->peripheral()->violations(), 0);  // nothing written to the dead link
  // The reconnected printer prints again.
  printer->peripheral()->holdFlowControl(false);
  std::optional<bool> after;
  manager->print(receipt, [&](bool ok) { after = ok; });
  main.poll();
  EXPECT_EQ(after, true);
}

// Leaving poweredOn ends the link whichever state follows, so the three radio states must give the
// same result: the job fails with the general text, and its completion does not see `ready`.
TEST_F(PrinterManagerJobEnd, BluetoothLeavingPoweredOnFailsTheJob) {
  for (const BleCentralState radio :
       {BleCentralState::poweredOff, BleCentralState::resetting, BleCentralState::unauthorized}) {
    log = {};
    startJob();
    central->setState(radio);
    main.poll();
    EXPECT_EQ(log.results, std::vector<bool>{false});
    EXPECT_EQ(manager->lastError().get(), kDisconnectedWhilePrintingText);
    EXPECT_NE(log.states.front(), PrinterState::ready);
    // Back on: the remembered printer is connected again although its stale peripheral is held.
    central->setState(BleCentralState::poweredOn);
    main.poll();
    EXPECT_EQ(manager->state().get(), PrinterState::ready);
    EXPECT_EQ(printer->peripheral()->violations(), 0);
  }
}

TEST_F(PrinterManagerJobEnd, ScanningOrConnectingAnewEndsTheJob) {
  startJob();
  // The job is reported as failed inside startScan(), before any poll, so its completion cannot
  // arrive later in the middle of the new scan.
  manager->startScan();
  EXPECT_EQ(log.results, std::vector<bool>{false});
  EXPECT_EQ(manager->state().get(), PrinterState::scanning);

  log = {};
  startJob();
  // Connects the very printer that is in use, from the entry the earlier scan left in the list.
  // The running job still has to fail first, since its remaining chunks belong to the old link.
  manager->connect(entryFor(printer->peripheral()));
  EXPECT_EQ(log.results, std::vector<bool>{false});
  main.poll();
  EXPECT_EQ(manager->state().get(), PrinterState::ready);
}

// --- the whole path: a receipt to the printer ------------------------------------------------

TEST_F(PrinterManagerPrint, TheTestReceiptArrivesAsTheRasterThatWasSent) {
  // Built by hand because makeManager() would put in the renderer that returns `bitmap`. The watch
  // on the state is not set up here, so `states` stays unused.
  manager = std::make_unique<PrinterManager>(
      main.executor(),
      [&](boost::asio::any_io_executor executor) {
        central = std::make_shared<FakeBleCentral>(executor);
        return central;
      },
      preferences);  // the real renderer
  main.poll();
  // The smallest MTU (20-byte chunks) and a printer that pauses the sender every 4 chunks.
  auto printer = makePrinter(1, {.mtu = 23, .burst = 4});
  connectReady(*printer);

  const ReceiptData test = makeTestReceipt(model::TenantSettings::current(), {});
  // Rendered a second time to have something to compare with; the comparison relies on equal
  // receipts giving equal rasters.
  const std::optional<MonoBitmap> sent = renderReceiptBitmap(test, kReceiptWidthDots);
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent->width, 576);
  ASSERT_GT(sent->height, 100);

  std::optional<bool> result;
  manager->print(test, [&](bool ok) { result = ok; });
  main.poll();
  ASSERT_EQ(result, true);
  EXPECT_EQ(printer->peripheral()->violations(), 0);
  // More than 1000 chunks of 20 bytes are over 20,000 bytes, or about 277 rows of 72 bytes, so the
  // sender has to pass through hundreds of pauses.
  EXPECT_GT(printer->peripheral()->writes().size(), 1000u);

  const auto jobs = printer->jobs();
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0].feedLines, kReceiptFeedLines);
  EXPECT_EQ(jobs[0].bitmap.height, sent->height);
  EXPECT_EQ(jobs[0].bitmap.bytesPerRow, sent->bytesPerRow);
  EXPECT_EQ(jobs[0].bitmap.data, sent->data);
  EXPECT_EQ(printer->pending().status, EscPosDecodeResult::Status::incomplete);  // nothing more
}

}  // namespace
}  // namespace dz::printing
