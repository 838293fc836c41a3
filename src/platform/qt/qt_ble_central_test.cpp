#include "platform/qt/qt_ble_central.h"

#include <chrono>
#include <optional>

#include <boost/asio/any_io_executor.hpp>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include "platform/qt/qt_main_executor.h"

namespace dz::platform {
namespace {

using namespace std::chrono_literals;

// Records the first state report and ends the event loop.
struct StateProbe : BleCentralDelegate {
  std::optional<BleCentralState> reported;
  void centralDidUpdateState(BleCentral& central) override {
    reported = central.state();
    QCoreApplication::quit();
  }
  void didDiscover(BleCentral&, const std::shared_ptr<BlePeripheral>&, const BleAdvertisement&,
                   int) override {}
  void didConnect(BleCentral&, const std::shared_ptr<BlePeripheral>&) override {}
  void didFailToConnect(BleCentral&, const std::shared_ptr<BlePeripheral>&,
                        const std::optional<BleError>&) override {}
  void didDisconnect(BleCentral&, const std::shared_ptr<BlePeripheral>&,
                     const std::optional<BleError>&) override {}
};

// Whatever radio the machine has (test machines have none), the central reports its state once,
// queued on the main executor, and refuses to scan or connect unless the radio is on.
TEST(BleAdapter, QtCentralReportsItsStateQueuedOnTheMainExecutor) {
  int argc = 1;
  char name[] = "qt_ble_central_test";
  char* argv[] = {name, nullptr};
  QCoreApplication app(argc, argv);
  QtMainContext context;
  StateProbe probe;
  QtBleCentral central{boost::asio::any_io_executor(context.get_executor())};
  central.setDelegate(&probe);
  EXPECT_FALSE(probe.reported);  // not inside the constructor
  QTimer::singleShot(30s, &app, [] { QCoreApplication::quit(); });
  app.exec();
  ASSERT_TRUE(probe.reported);
  EXPECT_EQ(*probe.reported, central.state());
  if (central.state() != BleCentralState::poweredOn) {
    central.scanForPeripherals(false);
    EXPECT_TRUE(central.retrievePeripherals({bleUuid16(0xFFE0)}).empty());
  }
}

}  // namespace
}  // namespace dz::platform
