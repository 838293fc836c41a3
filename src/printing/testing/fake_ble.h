#pragma once
// A Bluetooth LE central and peripherals without a radio, for tests. They keep the promises of
// platform/ble.h: every callback is queued on the main executor (never delivered inside an
// operation), reads the delegate registered when it runs, and callbacks of a connection that
// has ended since they were queued are dropped, as a real stack drops them. The test plays the
// radio and the remote devices through the control operations (setState, advertise,
// dropConnection, flow control) and checks what the code under test did through the counters
// and the write log, including writes a real stack would have refused ("violations").
//
// Single-threaded: use everything from the thread that runs the main executor.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "platform/ble.h"

namespace dz::printing::testing {

class FakeBleCentral;

class FakeBlePeripheral : public platform::BlePeripheral,
                          public std::enable_shared_from_this<FakeBlePeripheral> {
 public:
  enum class ConnectOutcome { succeed, fail, never };

  struct Write {
    std::vector<std::uint8_t> value;
    int characteristicHandle = 0;
    platform::BleWriteType type = platform::BleWriteType::withoutResponse;
  };

  FakeBlePeripheral(boost::asio::any_io_executor main, platform::BleUuid identifier,
                    std::optional<std::string> name);
  FakeBlePeripheral(const FakeBlePeripheral&) = delete;
  FakeBlePeripheral& operator=(const FakeBlePeripheral&) = delete;

  // --- Configuration of the remote device -------------------------------------------------
  // The services discovery will find. Handles are assigned here, unique within the device.
  void setServices(std::vector<platform::BleService> services);
  // Service discovery reports this error instead of services; nullopt restores success.
  void setServiceDiscoveryError(std::optional<platform::BleError> error);
  // The ATT MTU of every connection; sets the maximum write lengths.
  void setMtu(int mtu) { mtu_ = mtu; }
  // How the next connection attempts end; `connectError` goes with `fail`.
  void setConnectOutcome(ConnectOutcome outcome,
                         std::optional<platform::BleError> connectError = std::nullopt);
  // The next write with response is confirmed with this error (and its value is lost).
  void failNextWriteWithResponse(platform::BleError error) { writeError_ = std::move(error); }
  // While held, the confirmations of writes with response wait until confirmHeldWrites().
  void holdWriteConfirmations(bool hold) { holdConfirmations_ = hold; }
  // Delivers the held confirmations, in order; returns how many there were.
  std::size_t confirmHeldWrites();
  // Flow control of writes without response: after `burst` accepted writes (0: no limit)
  // canSendWriteWithoutResponse turns false. Unless held, it turns true again, with a ready
  // callback, once the queued work before it has run.
  void setWriteWithoutResponseBurst(int burst) { burst_ = burst; }
  void holdFlowControl(bool hold);
  // Every accepted value is passed on here too (a simulated printer consumes them). An error the
  // sink returns is the device's answer to that write: a write with response is confirmed with
  // it; a write without response has no answer, so the error goes unreported, as on a real link.
  using Sink = std::function<std::optional<platform::BleError>(const std::vector<std::uint8_t>&)>;
  void setSink(Sink sink) { sink_ = std::move(sink); }

  // --- Observation ------------------------------------------------------------------------
  bool connected() const { return connected_; }
  const std::vector<Write>& writes() const { return writes_; }
  // Writes a real stack would not carry: to a disconnected device, to an unknown
  // characteristic, or without response while canSendWriteWithoutResponse is false.
  int violations() const { return violations_; }
  int serviceDiscoveries() const { return serviceDiscoveries_; }
  platform::BlePeripheralDelegate* delegate() const { return delegate_; }

  // --- BlePeripheral ----------------------------------------------------------------------
  platform::BleUuid identifier() const override { return identifier_; }
  std::optional<std::string> name() const override { return name_; }
  void setDelegate(platform::BlePeripheralDelegate* delegate) override { delegate_ = delegate; }
  void discoverServices() override;
  std::optional<std::vector<platform::BleService>> services() const override;
  void discoverCharacteristics(const platform::BleService& service) override;
  int maximumWriteValueLength(platform::BleWriteType type) const override;
  bool canSendWriteWithoutResponse() const override { return canSend_; }
  void writeValue(const std::vector<std::uint8_t>& value,
                  const platform::BleCharacteristic& characteristic,
                  platform::BleWriteType type) override;

 private:
  friend class FakeBleCentral;

  // Queues `callback` for the delegate of the time it runs, dropped when the connection it
  // belongs to has ended by then.
  void deliver(std::function<void(platform::BlePeripheralDelegate&, FakeBlePeripheral&)> callback);
  void openFlowControlLater();
  // Connection changes, driven by the central.
  void linkUp();
  void linkDown();

  boost::asio::any_io_executor main_;
  platform::BleUuid identifier_;
  std::optional<std::string> name_;
  platform::BlePeripheralDelegate* delegate_ = nullptr;

  std::vector<platform::BleService> remoteServices_;
  std::optional<platform::BleError> serviceDiscoveryError_;
  std::optional<std::vector<platform::BleService>> discoveredServices_;
  int mtu_ = 23;
  ConnectOutcome connectOutcome_ = ConnectOutcome::succeed;
  std::optional<platform::BleError> connectError_;
  std::optional<platform::BleError> writeError_;
  bool holdConfirmations_ = false;
  std::vector<std::function<void(platform::BlePeripheralDelegate&, FakeBlePeripheral&)>>
      heldConfirmations_;
  int burst_ = 0;
  bool hold_ = false;
  bool canSend_ = true;
  bool reopenQueued_ = false;
  int sentSinceOpen_ = 0;
  Sink sink_;

  bool connected_ = false;
  bool attempting_ = false;
  // Bumped whenever a connection or an attempt ends; callbacks queued under an older value are
  // dropped.
  std::uint64_t connection_ = 0;
  std::vector<Write> writes_;
  int violations_ = 0;
  int serviceDiscoveries_ = 0;
};

class FakeBleCentral : public platform::BleCentral {
 public:
  // The initial state is reported once, queued.
  explicit FakeBleCentral(boost::asio::any_io_executor main,
                          platform::BleCentralState initial = platform::BleCentralState::poweredOn);
  ~FakeBleCentral() override;
  FakeBleCentral(const FakeBleCentral&) = delete;
  FakeBleCentral& operator=(const FakeBleCentral&) = delete;

  // --- Playing the radio ------------------------------------------------------------------
  // Changes and reports the radio state. Leaving powered-on ends the scan and every
  // connection and attempt without a callback.
  void setState(platform::BleCentralState state);
  // An advertisement; reported only while scanning.
  void advertise(const std::shared_ptr<FakeBlePeripheral>& peripheral,
                 platform::BleAdvertisement advertisement, int rssi);
  // Makes the device retrievable by identifier, as one the system has seen before.
  void addKnown(const std::shared_ptr<FakeBlePeripheral>& peripheral);
  // The remote side or the air drops a connection.
  void dropConnection(const std::shared_ptr<FakeBlePeripheral>& peripheral,
                      std::optional<platform::BleError> error);

  // --- Observation ------------------------------------------------------------------------
  bool scanning() const { return scanning_; }
  int scanStarts() const { return scanStarts_; }
  int connectRequests() const { return connectRequests_; }
  int cancelRequests() const { return cancelRequests_; }
  platform::BleCentralDelegate* delegate() const { return delegate_; }

  // --- BleCentral -------------------------------------------------------------------------
  platform::BleCentralState state() const override { return state_; }
  void setDelegate(platform::BleCentralDelegate* delegate) override { delegate_ = delegate; }
  void scanForPeripherals(bool allowDuplicates) override;
  void stopScan() override;
  void connect(const std::shared_ptr<platform::BlePeripheral>& peripheral) override;
  void cancelConnection(const std::shared_ptr<platform::BlePeripheral>& peripheral) override;
  std::vector<std::shared_ptr<platform::BlePeripheral>> retrievePeripherals(
      const std::vector<platform::BleUuid>& identifiers) override;

 private:
  void deliver(std::function<void(platform::BleCentralDelegate&, FakeBleCentral&)> callback);
  std::shared_ptr<FakeBlePeripheral> fakeOf(
      const std::shared_ptr<platform::BlePeripheral>& peripheral) const;

  boost::asio::any_io_executor main_;
  platform::BleCentralState state_;
  platform::BleCentralDelegate* delegate_ = nullptr;
  bool scanning_ = false;
  int scanStarts_ = 0;
  int connectRequests_ = 0;
  int cancelRequests_ = 0;
  std::vector<std::shared_ptr<FakeBlePeripheral>> known_;
  // Peripherals with a connection or an attempt, so a power-off can end them.
  std::vector<std::weak_ptr<FakeBlePeripheral>> attached_;
  // Queued callbacks hold this weakly and are dropped once the central is gone.
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace dz::printing::testing
