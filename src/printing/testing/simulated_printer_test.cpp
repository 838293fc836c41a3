/*
 * Drives the simulated printer, the radio built around it and the receipt writer from end to end,
 * with no Bluetooth hardware. Callbacks wait on a test executor until `main.poll()` runs them, so
 * a test performs an operation, polls, and then compares what its delegate recorded. Jobs built by
 * `buildEscPosJob` are cut into writes of at most 20 bytes, and the printer decodes them from the
 * bytes it receives. The later tests go through `SimulatedPrinterRadio`, whose sink either writes
 * PNG files into a temporary folder or returns a scripted outcome. The printer must be connected
 * and its characteristics discovered before anything is written to it.
 */
#include "printing/testing/simulated_printer.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "engine/async/test_main_executor.h"
#include "printing/escpos_job.h"
#include "printing/testing/fake_ble.h"
#include "printing/testing/simulated_printer_radio.h"

namespace dz::printing::testing {
namespace {

using platform::BleCentralState;
using platform::BleWriteType;

// Writes down every callback by name.
struct Recorder : platform::BleCentralDelegate, platform::BlePeripheralDelegate {
  // In order of arrival. Tests clear it after connecting, so that later comparisons see only the
  // events of the step under test.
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
    // The count goes into the name so that a test can tell that the service's characteristics were
    // really there when the callback came.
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
  // `value{}` zeroes every byte before the last one is set, so the id is the same on each call.
  platform::BleUuid id() const {
    platform::BleUuid value{};
    value[15] = 7;
    return value;
  }

  // Connects the printer through `radio` (the fixture's central unless given) and discovers its
  // write characteristic.
  platform::BleCharacteristic connectAndDiscover(SimulatedPrinter& printer,
                                                 platform::BleCentral* radio = nullptr) {
    // The central must be the one the test goes on to use: a printer held by a
    // `SimulatedPrinterRadio` is connected through that radio.
    platform::BleCentral& through = radio != nullptr ? *radio : central;
    through.setDelegate(&recorder);
    printer.peripheral()->setDelegate(&recorder);
    through.connect(printer.peripheral());
    // The connection is reported only once the executor runs, so each stage is polled through
    // before the next one, which builds on it, begins.
    main.poll();
    printer.peripheral()->discoverServices();
    main.poll();
    // A copy of the list, and `value()` throws if the services were not discovered, which ends the
    // test here instead of further on.
    const auto services = printer.peripheral()->services().value();
    for (const auto& service : services) printer.peripheral()->discoverCharacteristics(service);
    main.poll();
    // Read again because the first copy was taken before the characteristics were discovered and
    // does not gain them.
    const auto discovered = printer.peripheral()->services().value();
    for (const auto& service : discovered) {
      for (const auto& c : service.characteristics) {
        // The first match wins, even if it takes writes with response as well. Tests that set both
        // properties use this one characteristic for both write types.
        if (c.properties & platform::kBlePropertyWriteWithoutResponse) return c;
      }
    }
    // A function that returns a value cannot use ASSERT_*, so the failure is recorded and the test
    // carries on with an empty characteristic.
    ADD_FAILURE() << "no writable characteristic";
    return {};
  }

  // Declared before `central`, whose initializer takes this executor.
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
  // Runs one operation and checks that the event count has not moved, then polls and compares only
  // the events added since. An operation that called its delegate directly would fail the first
  // check even if the events themselves were right.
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
  // Scanning and advertising share a step because together they yield a single event.
  step([&] { central.scanForPeripherals(false); central.advertise(printer.peripheral(), {}, -40); },
       {"discover"});
  step([&] { central.connect(printer.peripheral()); }, {"connect"});
  step([&] { peripheral.discoverServices(); }, {"services"});
  ASSERT_EQ(peripheral.services()->size(), 2u);
  step([&] { peripheral.discoverCharacteristics(peripheral.services()->at(1)); },
       {"characteristics:2"});
  // Can be read only after the step above, which fills in this service's two characteristics; the
  // second one is the writable one.
  const auto writable = peripheral.services()->at(1).characteristics.at(1);
  step([&] { peripheral.writeValue({1, 2, 3}, writable, BleWriteType::withResponse); },
       {"written"});
  step([&] { central.cancelConnection(printer.peripheral()); }, {"disconnect"});
  EXPECT_EQ(peripheral.violations(), 0);
}

// With a burst of 2, the first write leaves room for one more, the second uses it up, and the
// third is lost and counted as a violation.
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
  // One callback for the whole pause, not one for each write that was accepted.
  EXPECT_EQ(recorder.events, std::vector<std::string>{"ready"});
  EXPECT_TRUE(peripheral.canSendWriteWithoutResponse());

  // Held: no ready callback until released.
  peripheral.holdFlowControl(true);
  // These two writes fill the burst again. The poll would normally bring the ready callback, but
  // while flow control is held the sender stays paused.
  peripheral.writeValue({4}, writable, BleWriteType::withoutResponse);
  peripheral.writeValue({5}, writable, BleWriteType::withoutResponse);
  main.poll();
  EXPECT_FALSE(peripheral.canSendWriteWithoutResponse());
  // Releasing only allows the callback; it still arrives through the executor, hence the poll that
  // follows.
  peripheral.holdFlowControl(false);
  main.poll();
  EXPECT_TRUE(peripheral.canSendWriteWithoutResponse());
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"ready", "ready"}));
  // 3 is missing because it was sent while the sender was paused. 4 and 5 arrived although their
  // ready callback was held back: the hold delays the callback, not the data.
  EXPECT_EQ(printer.received(), (std::vector<std::uint8_t>{1, 2, 4, 5}));

  // A value longer than one packet is refused, as the stack would.
  peripheral.writeValue(std::vector<std::uint8_t>(21), writable, BleWriteType::withoutResponse);
  // Up from 1: a value of 21 bytes is one more than the 20-byte pieces the other tests send
  // without a violation.
  EXPECT_EQ(peripheral.violations(), 2);
}

TEST_F(SimulatedPrinterFake, AnEndedLinkDropsQueuedCallbacksAndRefusesWrites) {
  SimulatedPrinter printer(main.executor(), id(),
                           {.properties = platform::kBlePropertyWrite |
                                          platform::kBlePropertyWriteWithoutResponse});
  const auto writable = connectAndDiscover(printer);
  auto& peripheral = *printer.peripheral();
  recorder.events.clear();

  // The answer to this write is still queued when the link drops on the next line. Polling between
  // the two would deliver "written" and miss the case being tested.
  peripheral.writeValue({1}, writable, BleWriteType::withResponse);
  central.dropConnection(printer.peripheral(), platform::BleError{"gone"});
  main.poll();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"disconnect"});  // no "written"
  peripheral.writeValue({2}, writable, BleWriteType::withoutResponse);
  // Only the write made after the link ended counts; the one whose answer was discarded was valid
  // when it was sent.
  EXPECT_EQ(peripheral.violations(), 1);

  // Switching the radio off ends a connection without any callback but the state report.
  central.connect(printer.peripheral());
  main.poll();
  // Drops the "connect" event, so that the comparison below sees only what switching the radio off
  // caused.
  recorder.events.clear();
  central.setState(BleCentralState::poweredOff);
  main.poll();
  EXPECT_EQ(recorder.events, std::vector<std::string>{"state"});
  EXPECT_FALSE(peripheral.connected());
}

using SimulatedPrinterDecoding = SimulatedPrinterTest;

// With a burst of 0 the sender is not paused: the jobs go out with no poll between writes, and the
// violation count must still be 0 at the end.
TEST_F(SimulatedPrinterDecoding, ReadsJobsBackFromTheChunksItReceives) {
  SimulatedPrinter printer(main.executor(), id(), {.burst = 0});
  const auto writable = connectAndDiscover(printer);
  auto& peripheral = *printer.peripheral();

  std::vector<std::uint8_t> raster(3 * 130);
  // The cast wraps at 256 (byte 20 is 260, stored as 4). Neighbouring rows differ, so a lost or
  // shifted row shows up in the comparison.
  for (std::size_t i = 0; i < raster.size(); ++i) raster[i] = static_cast<std::uint8_t>(i * 13);
  const ByteBuffer job = buildEscPosJob(130, 3, raster, 4);
  // Sends the bytes from `from` up to but not including `to`, in pieces of 20 with a shorter last
  // one if needed: 0 to 200 makes ten writes.
  const auto send = [&](const ByteBuffer& bytes, std::size_t from, std::size_t to) {
    for (std::size_t at = from; at < to; at += 20) {
      peripheral.writeValue(ByteBuffer(bytes.begin() + static_cast<long>(at),
                                       bytes.begin() + static_cast<long>(std::min(to, at + 20))),
                            writable, BleWriteType::withoutResponse);
    }
  };
  // Stops inside the job, whose raster alone is 390 bytes, so nothing may be reported as finished
  // yet.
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
    // The 130 rows travel in two bands, yet the checks above expect them back as one bitmap.
    EXPECT_EQ(decoded.bandCount, 2u);
    EXPECT_EQ(decoded.feedLines, 4);
  }
  // Bytes that do not begin a job leave the pending part malformed. Violations stay at 0 because
  // they count misuse of the link, not bad content.
  peripheral.writeValue({0x00, 0x01}, writable, BleWriteType::withoutResponse);
  EXPECT_EQ(printer.pending().status, EscPosDecodeResult::Status::malformed);
  EXPECT_EQ(peripheral.violations(), 0);
}

// --- the receipts the app writes as files ---------------------------------------------------

// The simulated printer as the app sets it up when it has no Bluetooth: each job it receives is
// written into one folder, which outlives the run.
class PrinterKeepsFiles : public SimulatedPrinterTest {
 protected:
  using Folder = std::map<std::string, std::string>;  // file name -> bytes

  // One run of the app: a new printer over the folder, connected, whose receipts are written
  // there; `written` names the files it wrote, in order.
  struct Run {
    // The sink captures `this`, so a Run has to stay where it was built. The initializer uses
    // `test.main` because `radio` is initialized before the member `main`.
    explicit Run(PrinterKeepsFiles& test)
        : radio(test.main.executor(), [this, &test](const EscPosDecodeResult& job) {
            const auto file = writeJobImage(job, test.folder);
            EXPECT_TRUE(file) << "a receipt was not written";
            // Returning false makes the radio treat the job as a failed print, and keeps the
            // missing path from being dereferenced below.
            if (!file) return false;
            EXPECT_EQ(file->parent_path(), test.folder);
            written.push_back(file->filename().string());
            return true;
          }),
          main(test.main) {
      writable = test.connectAndDiscover(radio.printer(), &radio);
    }

    // Prints a job `height` rows high (the height tells the receipts apart).
    void print(int height) {
      std::vector<std::uint8_t> raster(2 * static_cast<std::size_t>(height));
      for (std::size_t i = 0; i < raster.size(); ++i) raster[i] = static_cast<std::uint8_t>(i * 7);
      // The height is narrowed to 16 bits, so it must not exceed 65535.
      const ByteBuffer job = buildEscPosJob(static_cast<std::uint16_t>(height), 2, raster, 3);
      auto& peripheral = *radio.printer().peripheral();
      for (std::size_t at = 0; at < job.size(); at += 20) {
        while (!peripheral.canSendWriteWithoutResponse()) main.poll();  // the printer's pace
        // The wait above matters: a packet sent while the printer is not ready is dropped, which
        // would leave a hole in the job and count as a violation.
        peripheral.writeValue(
            ByteBuffer(job.begin() + static_cast<long>(at),
                       job.begin() + static_cast<long>(std::min(job.size(), at + 20))),
            writable, BleWriteType::withoutResponse);
      }
      // Runs whatever the last writes queued, so that `written` and the folder are up to date when
      // this returns.
      main.poll();
      EXPECT_EQ(peripheral.violations(), 0);
    }

    SimulatedPrinterRadio radio;
    // Shared by all runs of a test, so polling for one run also runs work queued by another.
    engine::TestMainExecutor& main;
    platform::BleCharacteristic writable;
    // Constructed after `radio`, whose sink appends to it; that works because no job arrives
    // before `print` is called.
    std::vector<std::string> written;
  };

  // A run that prints a job for each height and ends; returns the files it wrote.
  std::vector<std::string> printAfterAStart(const std::vector<int>& heights) {
    // The printer and radio go away when this returns, so the folder is all that carries over to
    // the next start.
    Run run(*this);
    for (const int height : heights) run.print(height);
    return run.written;
  }

  // Every file of the folder with its bytes.
  Folder contents() const {
    Folder files;
    // Hidden files are listed too, so the size checks in the tests also catch a partly written
    // receipt left behind.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::ifstream in(entry.path(), std::ios::binary);
      files[entry.path().filename().string()] =
          std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return files;
  }

  void put(const std::string& name, const std::string& bytes) {
    std::filesystem::create_directories(folder);
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // a printer looks at the folder.
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }

  // Declared before `folder`, which is built from its path. The "printed" folder does not exist at
  // first, so the first receipt has to create it.
  QTemporaryDir dir;
  std::filesystem::path folder = std::filesystem::path(dir.path().toStdString()) / "printed";
};

TEST_F(PrinterKeepsFiles, ANewStartContinuesTheNumbersAndLeavesEarlierReceiptsAsTheyWere) {
  ASSERT_TRUE(dir.isValid());
  EXPECT_EQ(printAfterAStart({40, 41}),
            (std::vector<std::string>{"receipt-1.png", "receipt-2.png"}));
  const Folder first = contents();
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NE(first.at("receipt-1.png"), first.at("receipt-2.png"));
  // A PNG begins with a non-text byte followed by these three letters, hence the offset of 1.
  EXPECT_EQ(first.at("receipt-1.png").substr(1, 3), "PNG");

  // The app starts again over the same folder, and once more.
  EXPECT_EQ(printAfterAStart({50, 51, 52}),
            (std::vector<std::string>{"receipt-3.png", "receipt-4.png", "receipt-5.png"}));
  EXPECT_EQ(printAfterAStart({60}), std::vector<std::string>{"receipt-6.png"});
  const Folder after = contents();
  ASSERT_EQ(after.size(), 6u);
  // Compares the bytes as well as the names, since an overwritten receipt would keep its name.
  for (const auto& [name, bytes] : first) EXPECT_EQ(after.at(name), bytes) << name;
  // Each receipt is its own job's: the second start's first one is not the first start's.
  EXPECT_NE(after.at("receipt-3.png"), first.at("receipt-1.png"));
}

TEST_F(PrinterKeepsFiles, NumbersFollowTheHighestReceiptPastGapsAndOtherFiles) {
  ASSERT_TRUE(dir.isValid());
  // Receipts 2 and 7 (1 and 3 to 6 deleted by the rep), and files that are not receipts of
  // this printer, whatever their names suggest.
  const Folder before = {
      {"receipt-2.png", "two"},           {"receipt-7.png", "seven"},
      {"receipt-40.jpg", "a photo"},      {"receipt-50.png.bak", "a copy"},
      {"receipt-x.png", "letters"},       {"receipt--9.png", "a sign"},
      {"receipt-.png", "no number"},      {"notes.txt", "the rep's notes"},
      {"receipt-99999999999999999999999.png", "no number fits"},
  };
  for (const auto& [name, bytes] : before) put(name, bytes);

  // 7 is the highest number that counts, so 8 comes next. The gaps at 1 and 3 to 6 are not filled,
  // and counting the .jpg or the .bak file would have given 41 or 51.
  EXPECT_EQ(printAfterAStart({40, 41}),
            (std::vector<std::string>{"receipt-8.png", "receipt-9.png"}));
  // Two runs side by side over the folder: each receipt gets the next number, whichever prints.
  Run one(*this);
  Run two(*this);
  // Both runs started before either printed, when 9 was the highest number. A run that fixed its
  // numbers at its start would claim 10 twice; instead the number is chosen as each receipt is
  // written, giving 10, 11 and 12.
  one.print(42);
  two.print(43);
  one.print(44);
  EXPECT_EQ(one.written, (std::vector<std::string>{"receipt-10.png", "receipt-12.png"}));
  EXPECT_EQ(two.written, std::vector<std::string>{"receipt-11.png"});

  const Folder after = contents();
  // Two receipts from the first call and three from the side-by-side runs, on top of the nine
  // files placed beforehand.
  EXPECT_EQ(after.size(), before.size() + 5);
  for (const auto& [name, bytes] : before) EXPECT_EQ(after.at(name), bytes) << name;
}

// --- a receipt that cannot be written is a failed print --------------------------------------

using PrintWriteFails = SimulatedPrinterTest;

// Folders no receipt can be written into, not even by root (whom a folder's mode bits do not
// stop): under a regular file, a regular file itself, and a folder of the kernel's.
TEST_F(PrintWriteFails, NoReceiptFileWhereTheFolderCannotBeWritten) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const std::filesystem::path root(dir.path().toStdString());
  const auto blocker = root / "blocker";
  std::ofstream(blocker) << "a file, not a folder";
  std::vector<std::uint8_t> raster(2 * 30, 0xA5);
  const auto job = decodeEscPosJob(buildEscPosJob(30, 2, raster, 3));
  // The job has to be printable, so that a missing receipt below can only come from the folder.
  ASSERT_EQ(job.status, EscPosDecodeResult::Status::complete);

  const std::filesystem::path folders[] = {blocker / "printed", blocker, "/proc/self/printed"};
  for (const auto& folder : folders) {
    SCOPED_TRACE(folder.string());
    // The failure must come back as an empty result; an exception from the file system would fail
    // the test.
    EXPECT_EQ(writeJobImage(job, folder), std::nullopt);
  }
  // Nothing was made or changed on the way.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(root)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"blocker"});
  EXPECT_TRUE(std::filesystem::is_regular_file(blocker));
  // The size shows that the file was neither truncated nor written to, which its name and type
  // alone would not.
  EXPECT_EQ(std::filesystem::file_size(blocker), std::string("a file, not a folder").size());
}

// The printer answers the write that completes a job with whether the job printed: the writes
// before it, and the jobs that print, are answered without an error.
TEST_F(PrintWriteFails, TheSimulatedPrinterAnswersTheJobsLastWriteWithTheFailure) {
  // One outcome per job: the first fails, the second prints. `at` throws if the sink is called a
  // third time, so a job delivered twice would not go unnoticed.
  std::vector<bool> outcomes = {false, true};
  std::size_t jobsSeen = 0;
  SimulatedPrinterRadio radio(main.executor(), [&](const EscPosDecodeResult&) {
    return outcomes.at(jobsSeen++);
  });
  const auto writable = connectAndDiscover(radio.printer(), &radio);
  // `connectAndDiscover` picks the characteristic by its other write property, so support for
  // writes with response has to be checked separately.
  ASSERT_TRUE(writable.properties & platform::kBlePropertyWrite) << "the printer answers writes";

  std::vector<std::uint8_t> raster(2 * 40, 0x3C);
  const ByteBuffer job = buildEscPosJob(40, 2, raster, 3);
  auto& peripheral = *radio.printer().peripheral();
  struct Answer {
    bool error;
    std::string text;
  };
  std::vector<Answer> answers;
  // Replaces only the write callback; the others still go to the inherited recorder. A local
  // struct cannot use the test's variables, hence the pointer to `answers`.
  struct Listener : Recorder {
    std::vector<Answer>* answers = nullptr;
    void didWriteValue(platform::BlePeripheral&, const platform::BleCharacteristic&,
                       const std::optional<platform::BleError>& error) override {
      answers->push_back({error.has_value(), error ? error->localizedDescription : ""});
    }
  } listener;
  listener.answers = &answers;
  // Takes over from the fixture's recorder, and only after `answers` is set, because the callback
  // uses the pointer unchecked.
  peripheral.setDelegate(&listener);
  const auto print = [&] {
    answers.clear();
    for (std::size_t at = 0; at < job.size(); at += 20) {
      peripheral.writeValue(
          ByteBuffer(job.begin() + static_cast<long>(at),
                     job.begin() + static_cast<long>(std::min(job.size(), at + 20))),
          writable, BleWriteType::withResponse);
      // Polling after each write brings its answer before the next one is sent, so answers line up
      // with writes and the last belongs to the write that completed the job.
      main.poll();
    }
  };

  print();
  ASSERT_GE(answers.size(), 2u);
  // Stops one short of the end: only the last answer may carry the error.
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_FALSE(answers[i].error) << i;
  EXPECT_TRUE(answers.back().error);
  EXPECT_EQ(answers.back().text, kSimulatedPrintFailedText);
  // Checked against the literal as well, so that a change to the constant's wording fails here.
  EXPECT_EQ(answers.back().text, "تعذّرت الطباعة");

  print();  // the next job prints
  // `print` cleared the first job's answers. Without this check, an empty list would let the loop
  // below pass without testing anything.
  ASSERT_GE(answers.size(), 2u);
  for (const auto& answer : answers) EXPECT_FALSE(answer.error);
  // The sink saw each job once: the failed one was not handed over again along with the second.
  EXPECT_EQ(jobsSeen, 2u);
  EXPECT_EQ(peripheral.violations(), 0);
}

}  // namespace
}  // namespace dz::printing::testing
