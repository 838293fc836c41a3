/*
 * Drives the coordinator with a reader that records calls and a task queue that runs only when a
 * test asks. What didAdd does at once (marking, stopping, posting) can thus be checked apart from
 * what reaches onScan later. The usual path is a batch into didAdd, a look at the queue, then
 * runAll and a look at the delivered texts. The last two tests check the availability rule and the
 * symbology names directly.
 */
#include "platform/barcode/barcode_coordinator.h"

#include <gtest/gtest.h>

#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace dz::platform {
namespace {

// A reader that only records starts and stops; a start may be set to fail.
class FakeScanner final : public BarcodeScanner {
 public:
  bool isScanning() const override { return scanning; }
  void startScanning() override {
    // Counted before the throw, so a failed attempt shows in starts while scanning stays false.
    ++starts;
    if (failStart) throw std::runtime_error("camera busy");
    scanning = true;
  }
  void stopScanning() override {
    ++stops;
    scanning = false;
  }
  bool scanning = false;
  bool failStart = false;
  int starts = 0;
  int stops = 0;
};

// The main thread's task queue, run by hand.
struct MainQueue {
  std::deque<std::function<void()>> tasks;
  MainTaskPoster poster() {
    // The poster keeps a pointer to this queue, so the queue must outlive it and stay at its
    // address.
    return [this](std::function<void()> task) { tasks.push_back(std::move(task)); };
  }
  void runAll() {
    while (!tasks.empty()) {
      // Taken off the queue before it runs, so a task that posts another leaves the deque
      // consistent and the new one runs in the same call.
      auto task = std::move(tasks.front());
      tasks.pop_front();
      task();
    }
  }
};

RecognizedItem code(std::string text) { return {true, std::move(text)}; }

// Wires a coordinator to the fake reader and queue and starts it, so a test begins with scanning
// true. The coordinator is declared last because members are built in declaration order and its
// constructor argument calls queue.poster().
struct Fixture {
  explicit Fixture(BarcodeScanMode mode)
      : coordinator({mode, [this](const std::string& text) { delivered.push_back(text); }},
                    queue.poster()) {
    coordinator.update(coordinator.parent(), scanner);
  }
  // Queued tasks hold their own copies of payload and callback, so the items may be gone before
  // runAll.
  void batch(std::vector<RecognizedItem> items) { coordinator.didAdd(scanner, items); }

  FakeScanner scanner;
  MainQueue queue;
  std::vector<std::string> delivered;
  BarcodeCoordinator coordinator;
};

TEST(BarcodeCoordinator, ContinuousDeliversEveryCodeInBatchOrderAsSeparateTasks) {
  Fixture f(BarcodeScanMode::continuous);
  f.batch({code("111"), code("222")});
  EXPECT_TRUE(f.delivered.empty()) << "deliveries run as later main-thread tasks";
  EXPECT_EQ(f.queue.tasks.size(), 2u);
  f.queue.runAll();
  EXPECT_EQ(f.delivered, (std::vector<std::string>{"111", "222"}));

  // The coordinator compares nothing with earlier batches, so a code repeated in two later batches
  // adds two more entries.
  f.batch({code("111")});
  f.batch({code("111")});
  f.queue.runAll();
  EXPECT_EQ(f.delivered, (std::vector<std::string>{"111", "222", "111", "111"}));
  EXPECT_TRUE(f.scanner.scanning);
  EXPECT_FALSE(f.coordinator.consumed());
}

TEST(BarcodeCoordinator, OneShotDeliversOnlyTheFirstCodeAndStopsBeforeQueuing) {
  Fixture f(BarcodeScanMode::oneShot);
  f.batch({code("111"), code("222")});
  EXPECT_TRUE(f.coordinator.consumed());
  EXPECT_FALSE(f.scanner.scanning);
  EXPECT_EQ(f.queue.tasks.size(), 1u);

  // A second batch before the first delivery has run finds the shot used up.
  f.batch({code("333")});
  f.queue.runAll();
  EXPECT_EQ(f.delivered, (std::vector<std::string>{"111"}));

  // An update may restart the camera, but nothing more is ever delivered.
  f.coordinator.update(f.coordinator.parent(), f.scanner);
  // update looks at isScanning, not at consumed_, so the reader starts; the next batch then meets
  // consumed_ and posts nothing.
  EXPECT_TRUE(f.scanner.scanning);
  f.batch({code("444")});
  f.queue.runAll();
  EXPECT_EQ(f.delivered, (std::vector<std::string>{"111"}));
}

TEST(BarcodeCoordinator, PayloadsWithoutACodeAreSkippedAndKeepTheOneShot) {
  struct Case {
    const char* name;
    RecognizedItem item;
  };
  // The first four rows fail on the payload, the last on isBarcode alone, since "555" would
  // otherwise count.
  const std::vector<Case> cases = {
      {"absent", {true, std::nullopt}},
      {"empty", {true, ""}},
      {"spaces", {true, "   "}},
      {"line breaks and tabs", {true, "\n\t\r\n"}},
      {"not a barcode", {false, "555"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (BarcodeScanMode mode : {BarcodeScanMode::oneShot, BarcodeScanMode::continuous}) {
      Fixture f(mode);
      f.batch({c.item});
      f.queue.runAll();
      EXPECT_TRUE(f.delivered.empty());
      EXPECT_FALSE(f.coordinator.consumed());
      EXPECT_TRUE(f.scanner.scanning);
      // The rejected item comes first, which also shows that didAdd moves on to the next item
      // instead of leaving the batch.
      f.batch({c.item, code(" 777 ")});
      f.queue.runAll();
      // Delivered as read: trimming belongs to the owner.
      EXPECT_EQ(f.delivered, (std::vector<std::string>{" 777 "}));
    }
  }
}

TEST(BarcodeCoordinator, UpdateTakesTheNewestViewAndRetriesAFailedStart) {
  FakeScanner scanner;
  scanner.failStart = true;
  MainQueue queue;
  std::vector<std::string> first;
  std::vector<std::string> second;
  BarcodeCoordinator coordinator(
      {BarcodeScanMode::continuous, [&](const std::string& c) { first.push_back(c); }},
      queue.poster());
  coordinator.update(coordinator.parent(), scanner);
  EXPECT_FALSE(scanner.scanning) << "a failed start is ignored";

  scanner.failStart = false;
  coordinator.update({BarcodeScanMode::oneShot, [&](const std::string& c) { second.push_back(c); }},
                     scanner);
  EXPECT_TRUE(scanner.scanning);
  // One failed attempt plus the one that succeeded.
  EXPECT_EQ(scanner.starts, 2);
  coordinator.update(coordinator.parent(), scanner);
  EXPECT_EQ(scanner.starts, 2) << "a running reader is not started again";

  const std::vector<RecognizedItem> batch = {code("9"), code("10")};
  coordinator.didAdd(scanner, batch);
  queue.runAll();
  // The batch came after the second update, so its task captured the new onScan; one-shot mode
  // took "9" and left "10".
  EXPECT_TRUE(first.empty());
  EXPECT_EQ(second, (std::vector<std::string>{"9"}));
}

TEST(BarcodeCoordinator, AvailabilityFollowsSupportThenPermission) {
  using A = BarcodeScannerAvailability;
  using C = CameraAuthorization;
  struct Case {
    bool supported;
    bool available;
    C authorization;
    A expected;
  };
  // The third row has permission and is still unsupported, which pins the order of the checks.
  const std::vector<Case> cases = {
      {false, true, C::authorized, A::unsupported},
      {false, false, C::denied, A::unsupported},
      {true, false, C::authorized, A::unsupported},
      {true, true, C::notDetermined, A::available},
      {true, true, C::restricted, A::permissionDenied},
      {true, true, C::denied, A::permissionDenied},
      {true, true, C::authorized, A::available},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(barcodeScannerAvailability(c.supported, c.available, c.authorization), c.expected)
        << c.supported << c.available << static_cast<int>(c.authorization);
  }
}

TEST(BarcodeCoordinator, SymbologiesAreTheNineInTheirOrder) {
  std::vector<std::string> names;
  for (BarcodeSymbology s : barcodeSymbologies()) names.emplace_back(toString(s));
  EXPECT_EQ(names, (std::vector<std::string>{"EAN-8", "EAN-13", "UPC-E", "Code 39", "Code 93",
                                             "Code 128", "ITF-14", "QR", "Data Matrix"}));
}

}  // namespace
}  // namespace dz::platform
