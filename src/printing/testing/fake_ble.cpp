/*
 * Simulates a Bluetooth LE central and its peripherals in memory, so that printing code can be run
 * without a radio. Requests change the state at once, but delegates are called from tasks posted
 * to the main executor, never from inside the request itself. A client scans, connects, discovers
 * services and then their characteristics, and writes to them. Each peripheral carries a
 * connection number that changes with every attempt and every lost link, and tasks posted under an
 * older number do not reach its delegate.
 */
#include "printing/testing/fake_ble.h"

#include <algorithm>
#include <utility>

#include <boost/asio/post.hpp>

namespace dz::printing::testing {

using platform::BleCentralState;
using platform::BleWriteType;

// --- FakeBlePeripheral ------------------------------------------------------------------------

FakeBlePeripheral::FakeBlePeripheral(boost::asio::any_io_executor main,
                                     platform::BleUuid identifier,
                                     std::optional<std::string> name)
    : main_(std::move(main)), identifier_(identifier), name_(std::move(name)) {}

// Services and characteristics share one run of handles: a service with two characteristics gets
// 1, 2 and 3, and the next service gets 4. Numbering restarts at each call, and services() keeps
// its old answer until services are discovered again.
void FakeBlePeripheral::setServices(std::vector<platform::BleService> services) {
  int handle = 1;
  for (auto& service : services) {
    service.handle = handle++;
    for (auto& characteristic : service.characteristics) characteristic.handle = handle++;
  }
  remoteServices_ = std::move(services);
}

void FakeBlePeripheral::setServiceDiscoveryError(std::optional<platform::BleError> error) {
  serviceDiscoveryError_ = std::move(error);
}

// connect() picks the outcome when it is called, but the error is read only when the failure is
// delivered.
void FakeBlePeripheral::setConnectOutcome(ConnectOutcome outcome,
                                          std::optional<platform::BleError> connectError) {
  connectOutcome_ = outcome;
  connectError_ = std::move(connectError);
}

// Holding does not close an open window. It only stops a used-up one from opening again, and
// releasing the hold queues that opening.
void FakeBlePeripheral::holdFlowControl(bool hold) {
  hold_ = hold;
  if (!hold_ && !canSend_) openFlowControlLater();
}

// The connection number is taken when the task is posted, so an answer is dropped if the link goes
// down before it runs, even if a new link is up by then. The weak pointer keeps waiting tasks from
// prolonging the peripheral's life.
void FakeBlePeripheral::deliver(
    std::function<void(platform::BlePeripheralDelegate&, FakeBlePeripheral&)> callback) {
  boost::asio::post(main_, [weak = weak_from_this(), connection = connection_,
                            callback = std::move(callback)] {
    const auto self = weak.lock();
    if (!self || self->connection_ != connection || !self->connected_) return;
    if (self->delegate_ != nullptr) callback(*self->delegate_, *self);
  });
}

void FakeBlePeripheral::discoverServices() {
  if (!connected_) return;
  ++serviceDiscoveries_;
  deliver([](platform::BlePeripheralDelegate& delegate, FakeBlePeripheral& self) {
    if (self.serviceDiscoveryError_) {
      delegate.didDiscoverServices(self, self.serviceDiscoveryError_);
      return;
    }
    // Characteristics are not known until their own discovery.
    std::vector<platform::BleService> found = self.remoteServices_;
    for (auto& service : found) service.characteristics.clear();
    // Stored before the delegate is called, so that services() already gives the new list inside
    // the callback.
    self.discoveredServices_ = std::move(found);
    delegate.didDiscoverServices(self, std::nullopt);
  });
}

std::optional<std::vector<platform::BleService>> FakeBlePeripheral::services() const {
  return discoveredServices_;
}

void FakeBlePeripheral::discoverCharacteristics(const platform::BleService& service) {
  if (!connected_) return;
  // Only the handle is kept, because the caller's service may be gone when the task runs. A handle
  // that matches no service gets no callback.
  const int handle = service.handle;
  deliver([handle](platform::BlePeripheralDelegate& delegate, FakeBlePeripheral& self) {
    const auto remote = std::find_if(self.remoteServices_.begin(), self.remoteServices_.end(),
                                     [&](const auto& s) { return s.handle == handle; });
    if (remote == self.remoteServices_.end()) return;
    if (self.discoveredServices_) {
      for (auto& known : *self.discoveredServices_) {
        if (known.handle == handle) known.characteristics = remote->characteristics;
      }
    }
    delegate.didDiscoverCharacteristics(self, *remote, std::nullopt);
  });
}

int FakeBlePeripheral::maximumWriteValueLength(BleWriteType type) const {
  return platform::bleMaximumWriteValueLength(mtu_, type);
}

// Posts the held confirmations in the order of their writes. The list is emptied first, so a
// second call returns 0 unless more writes came in between.
std::size_t FakeBlePeripheral::confirmHeldWrites() {
  auto held = std::exchange(heldConfirmations_, {});
  for (auto& confirmation : held) deliver(std::move(confirmation));
  return held.size();
}

void FakeBlePeripheral::writeValue(const std::vector<std::uint8_t>& value,
                                   const platform::BleCharacteristic& characteristic,
                                   BleWriteType type) {
  bool known = false;
  for (const auto& service : remoteServices_) {
    for (const auto& c : service.characteristics) known |= c.handle == characteristic.handle;
  }
  const bool tooLong = static_cast<int>(value.size()) > maximumWriteValueLength(type);
  // A refused write is counted and gets no confirmation. The handle is looked up among the
  // peripheral's own services, not among those discovered so far.
  if (!connected_ || !known || tooLong ||
      (type == BleWriteType::withoutResponse && !canSend_)) {
    ++violations_;
    return;
  }
  if (type == BleWriteType::withResponse) {
    // The preset error is used up by one write, which is then neither recorded nor passed to the
    // sink. An error from the sink itself differs: that write stays recorded.
    std::optional<platform::BleError> error = std::exchange(writeError_, std::nullopt);
    if (!error) {
      writes_.push_back({value, characteristic.handle, type});
      if (sink_) error = sink_(value);
    }
    auto confirmation = [characteristic, error](platform::BlePeripheralDelegate& delegate,
                                                FakeBlePeripheral& self) {
      delegate.didWriteValue(self, characteristic, error);
    };
    if (holdConfirmations_) {
      heldConfirmations_.push_back(std::move(confirmation));
    } else {
      deliver(std::move(confirmation));
    }
    return;
  }
  writes_.push_back({value, characteristic.handle, type});
  if (sink_) sink_(value);  // no answer to carry an error
  // With a burst of 3, the third write closes the window, and a fourth before it opens again
  // counts as a violation. A burst of 0 sets no limit.
  if (burst_ > 0 && ++sentSinceOpen_ >= burst_) {
    canSend_ = false;
    openFlowControlLater();
  }
}

void FakeBlePeripheral::openFlowControlLater() {
  // One waiting task is enough, so further requests are ignored until it has run.
  if (hold_ || reopenQueued_) return;
  reopenQueued_ = true;
  boost::asio::post(main_, [weak = weak_from_this(), connection = connection_] {
    const auto self = weak.lock();
    if (!self) return;
    // Cleared before the checks, since a task that gives up here would otherwise block every later
    // opening.
    self->reopenQueued_ = false;
    if (self->connection_ != connection || !self->connected_ || self->hold_) return;
    // The window and its counter are reset before the delegate hears of it, because it may write
    // from inside the callback.
    self->canSend_ = true;
    self->sentSinceOpen_ = 0;
    if (self->delegate_ != nullptr) self->delegate_->isReadyToSendWriteWithoutResponse(*self);
  });
}

// Leaves the connection number alone: connect() has already set it, and the attempt's number
// becomes that of the link.
void FakeBlePeripheral::linkUp() {
  connected_ = true;
  attempting_ = false;
  canSend_ = true;
  sentSinceOpen_ = 0;
}

void FakeBlePeripheral::linkDown() {
  connected_ = false;
  attempting_ = false;
  // Makes tasks posted for the old link or attempt stale.
  ++connection_;
  canSend_ = true;
  sentSinceOpen_ = 0;
  discoveredServices_.reset();
}

// --- FakeBleCentral ---------------------------------------------------------------------------

FakeBleCentral::FakeBleCentral(boost::asio::any_io_executor main, BleCentralState initial)
    : main_(std::move(main)), state_(initial) {
  // The delegate is looked up when the task runs, so one that is set right after construction
  // still receives the initial state.
  deliver([](platform::BleCentralDelegate& delegate, FakeBleCentral& self) {
    delegate.centralDidUpdateState(self);
  });
}

FakeBleCentral::~FakeBleCentral() = default;

void FakeBleCentral::deliver(
    std::function<void(platform::BleCentralDelegate&, FakeBleCentral&)> callback) {
  // The task holds a bare pointer to the central. The weak token expires with the central, so a
  // task that outlives it returns before touching it.
  boost::asio::post(main_, [this, life = std::weak_ptr<int>(life_),
                            callback = std::move(callback)] {
    if (life.expired()) return;
    if (delegate_ != nullptr) callback(*delegate_, *this);
  });
}

// Gives null for a null pointer or another kind of peripheral, which the callers check.
std::shared_ptr<FakeBlePeripheral> FakeBleCentral::fakeOf(
    const std::shared_ptr<platform::BlePeripheral>& peripheral) const {
  return std::dynamic_pointer_cast<FakeBlePeripheral>(peripheral);
}

void FakeBleCentral::setState(BleCentralState state) {
  state_ = state;
  if (state != BleCentralState::poweredOn) {
    scanning_ = false;
    // Links and pending attempts end here without a didDisconnect; the delegate hears only of the
    // new state.
    for (const auto& weak : attached_) {
      if (const auto peripheral = weak.lock()) peripheral->linkDown();
    }
    attached_.clear();
  }
  deliver([](platform::BleCentralDelegate& delegate, FakeBleCentral& self) {
    delegate.centralDidUpdateState(self);
  });
}

void FakeBleCentral::advertise(const std::shared_ptr<FakeBlePeripheral>& peripheral,
                               platform::BleAdvertisement advertisement, int rssi) {
  // Scanning is checked at the time of the call, so an advertisement already posted still arrives
  // after stopScan().
  if (!scanning_) return;
  deliver([peripheral, advertisement = std::move(advertisement), rssi](
              platform::BleCentralDelegate& delegate, FakeBleCentral& self) {
    delegate.didDiscover(self, peripheral, advertisement, rssi);
  });
}

void FakeBleCentral::addKnown(const std::shared_ptr<FakeBlePeripheral>& peripheral) {
  known_.push_back(peripheral);
}

void FakeBleCentral::dropConnection(const std::shared_ptr<FakeBlePeripheral>& peripheral,
                                    std::optional<platform::BleError> error) {
  // An attempt that is still pending is not a connection and is left running.
  if (!peripheral->connected_) return;
  peripheral->linkDown();
  deliver([peripheral, error = std::move(error)](platform::BleCentralDelegate& delegate,
                                                 FakeBleCentral& self) {
    delegate.didDisconnect(self, peripheral, error);
  });
}

void FakeBleCentral::scanForPeripherals(bool /*allowDuplicates*/) {
  if (state_ != BleCentralState::poweredOn) return;
  scanning_ = true;
  ++scanStarts_;
}

void FakeBleCentral::stopScan() { scanning_ = false; }

void FakeBleCentral::connect(const std::shared_ptr<platform::BlePeripheral>& peripheral) {
  // Counts requests that are then ignored too.
  ++connectRequests_;
  const auto fake = fakeOf(peripheral);
  if (!fake || state_ != BleCentralState::poweredOn) return;
  // Connecting again drops the present link without a didDisconnect.
  if (fake->connected_) fake->linkDown();
  ++fake->connection_;
  fake->attempting_ = true;
  // A peripheral stays listed after it disconnects, so connecting again must not add it twice.
  if (std::none_of(attached_.begin(), attached_.end(),
                   [&](const auto& weak) { return weak.lock() == fake; })) {
    attached_.push_back(fake);
  }
  const std::uint64_t attempt = fake->connection_;
  switch (fake->connectOutcome_) {
    case FakeBlePeripheral::ConnectOutcome::succeed:
      deliver([fake, attempt](platform::BleCentralDelegate& delegate, FakeBleCentral& self) {
        if (fake->connection_ != attempt) return;  // cancelled or powered off meanwhile
        fake->linkUp();
        delegate.didConnect(self, fake);
      });
      break;
    case FakeBlePeripheral::ConnectOutcome::fail:
      deliver([fake, attempt](platform::BleCentralDelegate& delegate, FakeBleCentral& self) {
        if (fake->connection_ != attempt) return;
        ++fake->connection_;
        fake->attempting_ = false;
        delegate.didFailToConnect(self, fake, fake->connectError_);
      });
      break;
    // The attempt stays pending until it is cancelled, replaced by another connect() or ended by a
    // change of state.
    case FakeBlePeripheral::ConnectOutcome::never:
      break;
  }
}

void FakeBleCentral::cancelConnection(const std::shared_ptr<platform::BlePeripheral>& peripheral) {
  ++cancelRequests_;
  const auto fake = fakeOf(peripheral);
  if (!fake) return;
  // A pending attempt that is cancelled is also reported as didDisconnect, without an error, while
  // an idle peripheral gets no callback.
  if (!fake->connected_ && !fake->attempting_) return;  // neither connected nor connecting
  fake->linkDown();
  deliver([fake](platform::BleCentralDelegate& delegate, FakeBleCentral& self) {
    delegate.didDisconnect(self, fake, std::nullopt);
  });
}

std::vector<std::shared_ptr<platform::BlePeripheral>> FakeBleCentral::retrievePeripherals(
    const std::vector<platform::BleUuid>& identifiers) {
  std::vector<std::shared_ptr<platform::BlePeripheral>> found;
  // The result follows the order of the identifiers asked for. Unknown ones are skipped, and one
  // asked for twice is returned twice.
  for (const auto& identifier : identifiers) {
    for (const auto& peripheral : known_) {
      if (peripheral->identifier() == identifier) {
        found.push_back(peripheral);
        break;
      }
    }
  }
  return found;
}

}  // namespace dz::printing::testing
