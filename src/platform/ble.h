#pragma once
// Bluetooth LE central role, standing in for the phone's Bluetooth framework: a central scans
// for peripherals and connects them; a connected peripheral discovers its services and
// characteristics and takes writes.
//
// Threading and delivery: a central and its peripherals are used from the main executor only,
// and every delegate callback arrives there too, always queued: no callback is ever delivered
// synchronously inside an operation. A callback reads the delegate registered at the moment it
// is delivered, so a delegate that unregisters itself (setDelegate(nullptr)) receives nothing
// afterwards, even from callbacks already queued.
//
// Radio state: when the central leaves the powered-on state every scan and every connection
// ends without further callbacks; the delegate learns of it from the state report alone.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dz::platform {

// A 128-bit UUID, most significant byte first: peripheral identifiers, service UUIDs.
using BleUuid = std::array<std::uint8_t, 16>;

// The full UUID of a 16-bit Bluetooth SIG alias, e.g. 0xFFE0 → 0000FFE0-0000-1000-8000-00805F9B34FB.
BleUuid bleUuid16(std::uint16_t alias);

enum class BleCentralState { unknown, resetting, unsupported, unauthorized, poweredOff, poweredOn };

enum class BleWriteType { withResponse, withoutResponse };

// The largest value one write carries over a link with the given ATT MTU. Without response a
// value must fit one packet (MTU less the 3-byte ATT header; never below the 20 bytes of the
// smallest MTU); with response the stack sends longer values as a long write, up to the 512
// bytes an attribute value may hold.
int bleMaximumWriteValueLength(int mtu, BleWriteType type);

// Characteristic property bits, as the Bluetooth specification numbers them.
inline constexpr std::uint32_t kBlePropertyWriteWithoutResponse = 0x04;
inline constexpr std::uint32_t kBlePropertyWrite = 0x08;

// A failure reported by the radio, with a text for people.
struct BleError {
  std::string localizedDescription;
};

// A characteristic of a discovered service. `handle` identifies it within its peripheral.
struct BleCharacteristic {
  BleUuid uuid{};
  std::uint32_t properties = 0;
  int handle = 0;
};

// A service of a peripheral. `characteristics` is filled once their discovery has reported.
struct BleService {
  BleUuid uuid{};
  int handle = 0;
  std::vector<BleCharacteristic> characteristics;
};

// What an advertisement carried that the app reads.
struct BleAdvertisement {
  std::optional<std::string> localName;
};

class BlePeripheral;

class BlePeripheralDelegate {
 public:
  virtual ~BlePeripheralDelegate() = default;
  // Service discovery ended: with an error, or with peripheral.services() filled (maybe empty).
  virtual void didDiscoverServices(BlePeripheral& peripheral,
                                   const std::optional<BleError>& error) = 0;
  // Characteristic discovery of `service` ended; `service.characteristics` holds what was found.
  virtual void didDiscoverCharacteristics(BlePeripheral& peripheral, const BleService& service,
                                          const std::optional<BleError>& error) = 0;
  // A write without response may be attempted again (canSendWriteWithoutResponse turned true).
  virtual void isReadyToSendWriteWithoutResponse(BlePeripheral& peripheral) = 0;
  // A write with response was confirmed, or failed.
  virtual void didWriteValue(BlePeripheral& peripheral, const BleCharacteristic& characteristic,
                             const std::optional<BleError>& error) = 0;
};

// A remote device. Peripherals are shared: the central hands out the same object for the same
// device for as long as anyone holds it.
class BlePeripheral {
 public:
  virtual ~BlePeripheral() = default;

  // Stable for the device across launches.
  virtual BleUuid identifier() const = 0;
  // The device's own name, when it has one.
  virtual std::optional<std::string> name() const = 0;

  // The delegate that receives this peripheral's callbacks; nullptr for none. Not owned.
  virtual void setDelegate(BlePeripheralDelegate* delegate) = 0;

  // Discovers all services of a connected peripheral; reports didDiscoverServices.
  virtual void discoverServices() = 0;
  // The services found by the last discovery; nullopt before any discovery has reported.
  virtual std::optional<std::vector<BleService>> services() const = 0;
  // Discovers all characteristics of `service`; reports didDiscoverCharacteristics.
  virtual void discoverCharacteristics(const BleService& service) = 0;

  // The largest value one write of the given type carries on the current connection.
  virtual int maximumWriteValueLength(BleWriteType type) const = 0;
  // Whether a write without response would be accepted now. When this is false, a write
  // without response may be dropped; isReadyToSendWriteWithoutResponse says when to go on.
  virtual bool canSendWriteWithoutResponse() const = 0;
  // Writes one value. With response, didWriteValue reports the outcome; without response
  // nothing is reported.
  virtual void writeValue(const std::vector<std::uint8_t>& value,
                          const BleCharacteristic& characteristic, BleWriteType type) = 0;
};

class BleCentral;

class BleCentralDelegate {
 public:
  virtual ~BleCentralDelegate() = default;
  // The radio's state changed; also reported once, queued, after the central is made.
  virtual void centralDidUpdateState(BleCentral& central) = 0;
  virtual void didDiscover(BleCentral& central, const std::shared_ptr<BlePeripheral>& peripheral,
                           const BleAdvertisement& advertisement, int rssi) = 0;
  virtual void didConnect(BleCentral& central,
                          const std::shared_ptr<BlePeripheral>& peripheral) = 0;
  virtual void didFailToConnect(BleCentral& central,
                                const std::shared_ptr<BlePeripheral>& peripheral,
                                const std::optional<BleError>& error) = 0;
  // A connection ended: lost (with an error, usually) or cancelled by cancelConnection.
  virtual void didDisconnect(BleCentral& central,
                             const std::shared_ptr<BlePeripheral>& peripheral,
                             const std::optional<BleError>& error) = 0;
};

class BleCentral {
 public:
  virtual ~BleCentral() = default;

  virtual BleCentralState state() const = 0;
  // The delegate that receives the central's callbacks; nullptr for none. Not owned.
  virtual void setDelegate(BleCentralDelegate* delegate) = 0;

  // Scans for every advertising peripheral (no service filter) until stopScan. Without
  // duplicates, a device is reported again only when what it advertises changes.
  virtual void scanForPeripherals(bool allowDuplicates) = 0;
  virtual void stopScan() = 0;

  // Connects without a time limit; ends in didConnect, didFailToConnect or didDisconnect.
  virtual void connect(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
  // Drops the connection or the connection attempt; didDisconnect follows.
  virtual void cancelConnection(const std::shared_ptr<BlePeripheral>& peripheral) = 0;
  // The peripherals the system knows among `identifiers`, in their order; unknown ones are left
  // out.
  virtual std::vector<std::shared_ptr<BlePeripheral>> retrievePeripherals(
      const std::vector<BleUuid>& identifiers) = 0;
};

}  // namespace dz::platform
