/*
 * Drives Bluetooth LE connections through Qt's discovery agent and controllers, and hands each
 * result to a delegate through a function posted on the main executor. A scan or a retrieval files
 * one peripheral per address in known_, and connecting gives that peripheral a fresh controller.
 * From there the order is fixed: services are discovered first, then the characteristics of a
 * service, and only then can a write find its target by handle. dropController is the one way a
 * connection or attempt ends, and its bump of connection_ silences peripheral callbacks still
 * queued.
 */
#include "platform/qt/qt_ble_central.h"

#include <algorithm>
#include <utility>

#include <boost/asio/post.hpp>

#include <QBluetoothAddress>
#include <QBluetoothDeviceDiscoveryAgent>
#include <QBluetoothLocalDevice>
#include <QBluetoothUuid>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QTimer>

#include "platform/log.h"
#include "platform/qt/ble_link.h"

namespace dz::platform {
namespace {

// Pacing of writes without response; a conservative rate for the small buffers of common
// receipt printers (about 1.3 s for a 576-dot receipt of 240 mm at 72 bytes a row is not the
// bottleneck: the paper is).
constexpr int kPacedBytesPerSecond = 10'000;
// At 10'000 bytes a second this burst is worth about 102 ms of sending (1'024 / 10'000 s).
constexpr int kPacedBurstBytes = 1'024;

const Log& bleLog() {
  static const Log log("printing", "ble");
  return log;
}

// Copies the bytes in the order Qt holds them, and toQtUuid copies them back the same way, so a
// service's UUID survives the round trip that discoverCharacteristics depends on.
BleUuid toBleUuid(const QBluetoothUuid& uuid) {
  const quint128 value = uuid.toUInt128();
  BleUuid bytes{};
  std::copy(std::begin(value.data), std::end(value.data), bytes.begin());
  return bytes;
}

QBluetoothUuid toQtUuid(const BleUuid& uuid) {
  quint128 value{};
  std::copy(uuid.begin(), uuid.end(), std::begin(value.data));
  return QBluetoothUuid(value);
}

// Qt numbers the properties as the Bluetooth specification does (Write 0x08,
// WriteNoResponse 0x04).
std::uint32_t propertiesOf(const QLowEnergyCharacteristic& characteristic) {
  return static_cast<std::uint32_t>(characteristic.properties().toInt());
}

}  // namespace

// One remote device. Its controller exists while a connection or an attempt does.
class QtBlePeripheral final : public QObject,
                              public BlePeripheral,
                              public std::enable_shared_from_this<QtBlePeripheral> {
 public:
  QtBlePeripheral(QtBleCentral& central, QBluetoothDeviceInfo info)
      : central_(&central),
        info_(std::move(info)),
        identifier_(bleIdentifierFromAddress(info_.address().toUInt64())),
        pacer_(kPacedBytesPerSecond, kPacedBurstBytes) {
    paceTimer_.setSingleShot(true);
    QObject::connect(&paceTimer_, &QTimer::timeout, this, [this] {
      if (!connected_ || !canSendWriteWithoutResponse()) return;
      deliverToDelegate([](BlePeripheralDelegate& d, QtBlePeripheral& self) {
        d.isReadyToSendWriteWithoutResponse(self);
      });
    });
  }

  void updateInfo(const QBluetoothDeviceInfo& info) {
    // An info without a name is ignored whole, so a nameless advertisement cannot erase a name
    // learned earlier.
    if (!info.name().isEmpty()) info_ = info;
  }

  BleUuid identifier() const override { return identifier_; }
  std::optional<std::string> name() const override {
    if (info_.name().isEmpty()) return std::nullopt;
    return info_.name().toStdString();
  }
  // Not owned. Queued callbacks read the pointer when they run, so a change or a null also applies
  // to those already posted.
  void setDelegate(BlePeripheralDelegate* delegate) override { delegate_ = delegate; }

  void discoverServices() override {
    if (controller_ && connected_) controller_->discoverServices();
  }
  std::optional<std::vector<BleService>> services() const override { return services_; }

  // Builds a Qt service object for the UUID and lets its signals report the result. The handle,
  // captured by value, ties a late result to its entry in services_.
  void discoverCharacteristics(const BleService& service) override {
    if (!controller_ || !connected_) return;
    const auto handle = service.handle;
    QLowEnergyService* object = controller_->createServiceObject(toQtUuid(service.uuid));
    if (object == nullptr) {
      reportCharacteristics(handle, nullptr, BleError{"service not found"});
      return;
    }
    // As a child of the controller the object is deleted with it, and dropController can find it
    // to cut its signals.
    object->setParent(controller_.get());
    QObject::connect(object, &QLowEnergyService::stateChanged, this,
                     [this, handle, object](QLowEnergyService::ServiceState state) {
                       if (state == QLowEnergyService::RemoteServiceDiscovered) {
                         reportCharacteristics(handle, object, std::nullopt);
                       }
                     });
    QObject::connect(object, &QLowEnergyService::characteristicWritten, this,
                     [this](const QLowEnergyCharacteristic& c, const QByteArray&) {
                       reportWrite(c, std::nullopt);
                     });
    QObject::connect(object, &QLowEnergyService::errorOccurred, this,
                     [this, handle, object](QLowEnergyService::ServiceError error) {
                       // A write error is told apart first. Other errors count as failed discovery
                       // only until the details are known; after that they are ignored here.
                       if (error == QLowEnergyService::CharacteristicWriteError) {
                         reportWrite({}, BleError{"characteristic write failed"});
                       } else if (object->state() != QLowEnergyService::RemoteServiceDiscovered) {
                         reportCharacteristics(handle, object,
                                               BleError{"characteristic discovery failed"});
                       }
                     });
    object->discoverDetails();
  }

  int maximumWriteValueLength(BleWriteType type) const override {
    // Before there is a controller to ask, the Bluetooth LE default MTU of 23 applies.
    return bleMaximumWriteValueLength(controller_ ? controller_->mtu() : 23, type);
  }

  bool canSendWriteWithoutResponse() const override {
    return pacer_.canSend(WritePacer::Clock::now());
  }

  void writeValue(const std::vector<std::uint8_t>& value, const BleCharacteristic& characteristic,
                  BleWriteType type) override {
    // Handles are not reused by this object and dropController empties the map, so a
    // characteristic kept from an earlier connection is not found.
    const auto target = characteristics_.find(characteristic.handle);
    if (!connected_ || target == characteristics_.end()) {
      bleLog().error("write to a characteristic that is not connected dropped");
      return;
    }
    QLowEnergyService* object = target->second.first;
    const QByteArray bytes(reinterpret_cast<const char*>(value.data()),
                           static_cast<qsizetype>(value.size()));
    if (type == BleWriteType::withResponse) {
      // Kept because reportWrite names this characteristic in its callback; a later write with
      // response replaces it. This path leaves the pacer alone.
      lastWriteWithResponse_ = characteristic;
      object->writeCharacteristic(target->second.second, bytes,
                                  QLowEnergyService::WriteWithResponse);
      return;
    }
    object->writeCharacteristic(target->second.second, bytes,
                                QLowEnergyService::WriteWithoutResponse);
    const auto now = WritePacer::Clock::now();
    // Each write is counted after it is handed to Qt, and the ready callback is scheduled only
    // when the pacer then refuses another.
    pacer_.recordWrite(now, static_cast<int>(value.size()));
    if (!pacer_.canSend(now)) {
      // Rounded up so the timer is not set short of the allowed moment: 2.3 ms left becomes 3 ms,
      // and zero or less becomes 1 ms.
      const auto wait = std::chrono::ceil<std::chrono::milliseconds>(pacer_.nextSendTime() - now);
      paceTimer_.start(std::max<std::chrono::milliseconds>(wait, std::chrono::milliseconds(1)));
    }
  }

  // --- driven by the central -----------------------------------------------------------

  // Starts a connection attempt; the outcome reaches the central's delegate.
  void beginConnection() {
    // Connecting again while connected or connecting quietly ends the old link first, so only one
    // controller feeds this object.
    dropController();
    controller_.reset(QLowEnergyController::createCentral(info_));
    QLowEnergyController* controller = controller_.get();
    QObject::connect(controller, &QLowEnergyController::connected, this, [this] {
      connected_ = true;
      pacer_.reset();
      deliverToCentral([](BleCentralDelegate& d, QtBleCentral& c, auto self) {
        d.didConnect(c, self);
      });
    });
    // Sorts an error by how far the connection got: before it is up, the attempt failed; while
    // services are unknown, their discovery failed; later, it is only logged, and a lost link is
    // reported by the disconnected handler.
    QObject::connect(controller, &QLowEnergyController::errorOccurred, this,
                     [this, controller](QLowEnergyController::Error) {
                       const BleError error{controller->errorString().toStdString()};
                       if (!connected_) {
                         // Dropping comes before posting, so the delegate finds the peripheral
                         // free to connect again. It also cuts off the disconnected handler, which
                         // leaves the attempt a single outcome.
                         dropController();
                         deliverToCentral([error](BleCentralDelegate& d, QtBleCentral& c,
                                                  auto self) {
                           d.didFailToConnect(c, self, error);
                         });
                       } else if (services_ == std::nullopt) {
                         deliverToDelegate([error](BlePeripheralDelegate& d, QtBlePeripheral& p) {
                           d.didDiscoverServices(p, error);
                         });
                       } else {
                         bleLog().error("link error: " + error.localizedDescription);
                       }
                     });
    QObject::connect(controller, &QLowEnergyController::disconnected, this, [this, controller] {
      std::optional<BleError> error;
      if (controller->error() != QLowEnergyController::NoError) {
        error = BleError{controller->errorString().toStdString()};
      }
      dropController();
      deliverToCentral([error](BleCentralDelegate& d, QtBleCentral& c, auto self) {
        d.didDisconnect(c, self, error);
      });
    });
    QObject::connect(controller, &QLowEnergyController::discoveryFinished, this,
                     [this, controller] {
                       std::vector<BleService> found;
                       for (const QBluetoothUuid& uuid : controller->services()) {
                         // Characteristics start empty and are filled by reportCharacteristics. A
                         // second discovery hands out new handles, so results for the earlier
                         // entries no longer match.
                         found.push_back({toBleUuid(uuid), nextHandle_++, {}});
                       }
                       services_ = std::move(found);
                       deliverToDelegate([](BlePeripheralDelegate& d, QtBlePeripheral& p) {
                         d.didDiscoverServices(p, std::nullopt);
                       });
                     });
    controller->connectToDevice();
  }

  // Ends the connection or attempt without any callback.
  void dropController() {
    connected_ = false;
    // Voids delegate callbacks already posted. The first attempt runs as 1; dropping it moves on
    // to 2, and callbacks stamped 1 are discarded.
    ++connection_;
    paceTimer_.stop();
    services_.reset();
    characteristics_.clear();
    lastWriteWithResponse_.reset();
    if (controller_) {
      // Signals still queued from this connection must not reach the next one.
      for (QLowEnergyService* service : controller_->findChildren<QLowEnergyService*>()) {
        service->disconnect(this);
      }
      controller_->disconnect(this);
      // Our handlers are already cut, so this causes no didDisconnect; a caller that wants one
      // posts it itself.
      controller_->disconnectFromDevice();
      // This may run inside a signal of this very controller, so deletion waits for the event loop
      // instead of destroying the sender under its own call.
      controller_.release()->deleteLater();
    }
  }

  bool engaged() const { return controller_ != nullptr; }

 private:
  template <typename Callback>
  void deliverToDelegate(Callback callback) {
    // The weak pointer keeps a queued callback from prolonging the peripheral's life, and the
    // stamp of connection_ limits it to the connection that caused it.
    boost::asio::post(central_->main_, [weak = weak_from_this(), connection = connection_,
                                        callback = std::move(callback)] {
      const auto self = weak.lock();
      if (!self || self->connection_ != connection) return;
      if (self->delegate_ != nullptr) callback(*self->delegate_, *self);
    });
  }

  template <typename Callback>
  void deliverToCentral(Callback callback) {
    // Not stamped with connection_: failures and disconnections are posted just after
    // dropController has changed it and must still arrive. The strong pointer keeps the peripheral
    // alive for the delegate.
    central_->deliver([self = shared_from_this(), callback = std::move(callback)](
                          BleCentralDelegate& d, QtBleCentral& c) {
      callback(d, c, std::static_pointer_cast<BlePeripheral>(self));
    });
  }

  void reportCharacteristics(int handle, QLowEnergyService* object,
                             std::optional<BleError> error) {
    if (!services_) return;
    const auto service = std::find_if(services_->begin(), services_->end(),
                                      [&](const auto& s) { return s.handle == handle; });
    if (service == services_->end()) return;
    // Cleared first, so a repeated discovery replaces the list instead of adding to it, and a
    // failed one leaves it empty.
    service->characteristics.clear();
    if (object != nullptr && !error) {
      for (const QLowEnergyCharacteristic& c : object->characteristics()) {
        // Services and characteristics draw from one counter: with two services numbered 1 and 2,
        // the first characteristic reported is 3.
        const int characteristicHandle = nextHandle_++;
        characteristics_[characteristicHandle] = {object, c};
        service->characteristics.push_back(
            {toBleUuid(c.uuid()), propertiesOf(c), characteristicHandle});
      }
    }
    deliverToDelegate([found = *service, error](BlePeripheralDelegate& d, QtBlePeripheral& p) {
      d.didDiscoverCharacteristics(p, found, error);
    });
  }

  void reportWrite(const QLowEnergyCharacteristic&, std::optional<BleError> error) {
    if (!lastWriteWithResponse_) return;  // confirmations of writes without response
    deliverToDelegate([characteristic = *lastWriteWithResponse_, error](
                          BlePeripheralDelegate& d, QtBlePeripheral& p) {
      d.didWriteValue(p, characteristic, error);
    });
  }

  QtBleCentral* central_;
  QBluetoothDeviceInfo info_;
  BleUuid identifier_;
  BlePeripheralDelegate* delegate_ = nullptr;
  std::unique_ptr<QLowEnergyController> controller_;
  bool connected_ = false;
  std::uint64_t connection_ = 0;
  std::optional<std::vector<BleService>> services_;
  std::map<int, std::pair<QLowEnergyService*, QLowEnergyCharacteristic>> characteristics_;
  std::optional<BleCharacteristic> lastWriteWithResponse_;
  int nextHandle_ = 1;
  WritePacer pacer_;
  QTimer paceTimer_;
};

QtBleCentral::QtBleCentral(boost::asio::any_io_executor main)
    : main_(std::move(main)),
      local_(std::make_unique<QBluetoothLocalDevice>()),
      agent_(std::make_unique<QBluetoothDeviceDiscoveryAgent>()) {
  agent_->setLowEnergyDiscoveryTimeout(0);  // scan until stopped
  QObject::connect(local_.get(), &QBluetoothLocalDevice::hostModeStateChanged, this,
                   [this](QBluetoothLocalDevice::HostMode) { updateState(); });
  QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceDiscovered, this,
                   [this](const QBluetoothDeviceInfo& info) { reportAdvertisement(info); });
  QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::deviceUpdated, this,
                   [this](const QBluetoothDeviceInfo& info, QBluetoothDeviceInfo::Fields) {
                     reportAdvertisement(info);
                   });
  QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::errorOccurred, this,
                   [this](QBluetoothDeviceDiscoveryAgent::Error) {
                     bleLog().error("scan failed: " + agent_->errorString().toStdString());
                   });
  QObject::connect(agent_.get(), &QBluetoothDeviceDiscoveryAgent::finished, this, [this] {
    // A scan lasts until stopScan; BlueZ may end discovery on its own.
    if (scanning_ && state_ == BleCentralState::poweredOn) {
      agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
    }
  });
  // Posts the first report rather than making it, so a delegate set right after construction still
  // receives it.
  updateState();
}

QtBleCentral::~QtBleCentral() {
  // Peripherals may outlive the central through pointers held elsewhere; dropping ends their links
  // and voids their queued callbacks while the central still exists.
  for (auto& [address, peripheral] : known_) peripheral->dropController();
}

template <typename Callback>
void QtBleCentral::deliver(Callback callback) {
  boost::asio::post(main_, [this, life = std::weak_ptr<int>(life_),
                            callback = std::move(callback)]() mutable {
    // The life token is tested first: if the central is gone, delegate_ may not be read.
    if (life.expired() || delegate_ == nullptr) return;
    callback(*delegate_, *this);
  });
}

void QtBleCentral::updateState() {
  // Stays so when there is no valid adapter. Any host mode other than powered off, such as
  // connectable or discoverable, counts as on.
  BleCentralState next = BleCentralState::unsupported;
  if (local_->isValid()) {
    next = local_->hostMode() == QBluetoothLocalDevice::HostPoweredOff
               ? BleCentralState::poweredOff
               : BleCentralState::poweredOn;
  }
  if (next != BleCentralState::poweredOn) {
    // Cleared before the agent stops: state_ still holds the old value here, so this flag alone
    // keeps the finished handler from restarting the scan. Turning the adapter back on does not
    // resume it.
    scanning_ = false;
    if (agent_->isActive()) agent_->stop();
    for (auto& [address, peripheral] : known_) peripheral->dropController();
  }
  state_ = next;
  deliver([](BleCentralDelegate& d, QtBleCentral& c) { d.centralDidUpdateState(c); });
}

std::shared_ptr<QtBlePeripheral> QtBleCentral::peripheralFor(const QBluetoothDeviceInfo& info) {
  auto& peripheral = known_[info.address().toUInt64()];
  if (!peripheral) {
    peripheral = std::make_shared<QtBlePeripheral>(*this, info);
  } else {
    peripheral->updateInfo(info);
  }
  return peripheral;
}

void QtBleCentral::reportAdvertisement(const QBluetoothDeviceInfo& info) {
  // Also drops reports that arrive after stopScan, and devices that offer classic Bluetooth only.
  if (!scanning_ ||
      !(info.coreConfigurations() & QBluetoothDeviceInfo::LowEnergyCoreConfiguration)) {
    return;
  }
  const auto peripheral = peripheralFor(info);
  BleAdvertisement advertisement;
  if (!info.name().isEmpty()) advertisement.localName = info.name().toStdString();
  const int rssi = info.rssi();
  deliver([peripheral, advertisement, rssi](BleCentralDelegate& d, QtBleCentral& c) {
    d.didDiscover(c, peripheral, advertisement, rssi);
  });
}

void QtBleCentral::scanForPeripherals(bool /*allowDuplicates*/) {
  if (state_ != BleCentralState::poweredOn) return;
  scanning_ = true;
  if (!agent_->isActive()) agent_->start(QBluetoothDeviceDiscoveryAgent::LowEnergyMethod);
}

void QtBleCentral::stopScan() {
  // Cleared first, or the finished handler could start the scan again.
  scanning_ = false;
  if (agent_->isActive()) agent_->stop();
}

void QtBleCentral::connect(const std::shared_ptr<BlePeripheral>& peripheral) {
  const auto qt = std::dynamic_pointer_cast<QtBlePeripheral>(peripheral);
  if (!qt || state_ != BleCentralState::poweredOn) return;
  qt->beginConnection();
}

void QtBleCentral::cancelConnection(const std::shared_ptr<BlePeripheral>& peripheral) {
  const auto qt = std::dynamic_pointer_cast<QtBlePeripheral>(peripheral);
  // With nothing to cancel there is no callback, so a link that already ended is not reported
  // twice.
  if (!qt || !qt->engaged()) return;
  qt->dropController();
  // dropController is silent, so the report is made here. A cancelled attempt also ends in
  // didDisconnect, not didFailToConnect.
  deliver([qt](BleCentralDelegate& d, QtBleCentral& c) {
    d.didDisconnect(c, qt, std::nullopt);
  });
}

std::vector<std::shared_ptr<BlePeripheral>> QtBleCentral::retrievePeripherals(
    const std::vector<BleUuid>& identifiers) {
  std::vector<std::shared_ptr<BlePeripheral>> found;
  for (const auto& identifier : identifiers) {
    const std::optional<std::uint64_t> address = bleAddressFromIdentifier(identifier);
    // Skipped identifiers leave no gap, so the result can be shorter than the request and
    // positions need not match.
    if (!address) continue;
    // A device seen before, or one BlueZ may still know by address from an earlier launch.
    QBluetoothDeviceInfo info(QBluetoothAddress(*address), QString(), 0);
    info.setCoreConfigurations(QBluetoothDeviceInfo::LowEnergyCoreConfiguration);
    const auto existing = known_.find(*address);
    // A known peripheral is returned untouched, keeping its name and connection; otherwise a
    // nameless one is filed without contacting the device, and a later scan can supply the name.
    found.push_back(existing != known_.end() ? existing->second : peripheralFor(info));
  }
  return found;
}

}  // namespace dz::platform
