#pragma once
// The Bluetooth LE central over Qt Bluetooth (BlueZ on Linux). Peripherals are identified by
// bleIdentifierFromAddress, so a remembered printer can be retrieved on a later launch; the
// devices seen by a scan, or retrieved, are the central's known devices, and the same device
// is always the same peripheral object. Writes without response are paced (WritePacer), since
// BlueZ gives no flow control for them.
//
// Create, use and destroy on the GUI thread, with `main` an executor of that thread (the
// QtMainContext's). Qt signals are turned into delegate callbacks queued on `main`, so none is
// delivered inside an operation. When the adapter is switched off, scans and connections end
// without callbacks, as the interface promises.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include <QBluetoothDeviceInfo>
#include <QObject>

#include "platform/ble.h"

class QBluetoothLocalDevice;
class QBluetoothDeviceDiscoveryAgent;

namespace dz::platform {

class QtBlePeripheral;

class QtBleCentral final : public QObject, public BleCentral {
 public:
  explicit QtBleCentral(boost::asio::any_io_executor main);
  ~QtBleCentral() override;
  QtBleCentral(const QtBleCentral&) = delete;
  QtBleCentral& operator=(const QtBleCentral&) = delete;

  BleCentralState state() const override { return state_; }
  void setDelegate(BleCentralDelegate* delegate) override { delegate_ = delegate; }
  void scanForPeripherals(bool allowDuplicates) override;
  void stopScan() override;
  void connect(const std::shared_ptr<BlePeripheral>& peripheral) override;
  void cancelConnection(const std::shared_ptr<BlePeripheral>& peripheral) override;
  std::vector<std::shared_ptr<BlePeripheral>> retrievePeripherals(
      const std::vector<BleUuid>& identifiers) override;

 private:
  friend class QtBlePeripheral;

  template <typename Callback>
  void deliver(Callback callback);
  void updateState();
  std::shared_ptr<QtBlePeripheral> peripheralFor(const QBluetoothDeviceInfo& info);
  void reportAdvertisement(const QBluetoothDeviceInfo& info);

  boost::asio::any_io_executor main_;
  std::unique_ptr<QBluetoothLocalDevice> local_;
  std::unique_ptr<QBluetoothDeviceDiscoveryAgent> agent_;
  BleCentralState state_ = BleCentralState::unknown;
  BleCentralDelegate* delegate_ = nullptr;
  bool scanning_ = false;
  std::map<std::uint64_t, std::shared_ptr<QtBlePeripheral>> known_;
  std::shared_ptr<int> life_ = std::make_shared<int>(0);
};

}  // namespace dz::platform
