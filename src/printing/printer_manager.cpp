/*
 * Connects a thermal printer and feeds it print jobs, each radio callback starting the next step:
 * connect, discover services, discover characteristics, ready. Callbacks about a connection are
 * ignored unless isCurrent accepts their peripheral. A job is cut into pending_, and pumpWrites
 * moves cursor_ through it, returning when it must wait for the printer and called again by a
 * write callback. state_ is the gate: a print is accepted only in ready, and the write callbacks
 * do nothing outside printing. finishJob ends a job and settles the state before it calls the
 * completion.
 */
#include "printing/printer_manager.h"

#include <algorithm>
#include <array>
#include <utility>

#include "model/identifiers.h"
#include "printing/thermal_render.h"

namespace dz::printing {

using platform::BleCentralState;
using platform::BleWriteType;

const char* toString(PrinterState state) {
  switch (state) {
    case PrinterState::unknown: return "unknown";
    case PrinterState::poweredOff: return "poweredOff";
    case PrinterState::unauthorized: return "unauthorized";
    case PrinterState::unsupported: return "unsupported";
    case PrinterState::disconnected: return "disconnected";
    case PrinterState::scanning: return "scanning";
    case PrinterState::connecting: return "connecting";
    case PrinterState::ready: return "ready";
    case PrinterState::printing: return "printing";
  }
  // Reached only by a value outside the enumerators. With no default case, a compiler can warn
  // when a new state is left out of the switch.
  return "unknown";
}

bool isKnownPrinterService(const platform::BleUuid& service) {
  static const std::array<platform::BleUuid, 4> kKnown = {
      platform::bleUuid16(0x18F0),
      platform::bleUuid16(0xFFE0),
      platform::bleUuid16(0xFF00),
      platform::BleUuid{0x49, 0x53, 0x53, 0x43, 0xFE, 0x7D, 0x4A, 0xE5, 0x8F, 0xA9, 0x9F, 0xAF,
                        0xD2, 0x05, 0xE4, 0x55},
  };
  return std::find(kKnown.begin(), kKnown.end(), service) != kKnown.end();
}

// A known service outweighs the response bit: write-without-response in FFE0 scores 2 and beats a
// write with response in an unlisted service, which scores 1. The best possible score is 3.
int writeCharacteristicScore(const platform::BleUuid& service, std::uint32_t properties) {
  const bool write = (properties & platform::kBlePropertyWrite) != 0;
  const bool withoutResponse = (properties & platform::kBlePropertyWriteWithoutResponse) != 0;
  if (!write && !withoutResponse) return -1;
  return (isKnownPrinterService(service) ? 2 : 0) + (write ? 1 : 0);
}

std::vector<ByteBuffer> splitIntoChunks(int size, const ByteBuffer& bytes) {
  std::vector<ByteBuffer> chunks;
  const auto step = static_cast<std::size_t>(size);
  // 400 bytes at size 180 give pieces of 180, 180 and 40. A size of 0 would never advance the
  // loop.
  for (std::size_t start = 0; start < bytes.size(); start += step) {
    const std::size_t end = std::min(bytes.size(), start + step);
    chunks.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                        bytes.begin() + static_cast<std::ptrdiff_t>(end));
  }
  return chunks;
}

namespace {

// Prefers writes with response when both kinds are offered, so that each chunk is acknowledged
// before the next. A characteristic with neither property scores −1 and is never chosen as the
// write target.
BleWriteType writeTypeFor(const platform::BleCharacteristic& characteristic) {
  return (characteristic.properties & platform::kBlePropertyWrite) != 0
             ? BleWriteType::withResponse
             : BleWriteType::withoutResponse;
}

std::string describe(const std::optional<platform::BleError>& error, const char* fallback) {
  return error ? error->localizedDescription : std::string(fallback);
}

}  // namespace

PrinterManager::PrinterManager(boost::asio::any_io_executor main,
                               const CentralFactory& makeCentral,
                               platform::Preferences& preferences, ReceiptRenderer renderReceipt)
    : preferences_(preferences), renderReceipt_(std::move(renderReceipt)) {
  if (!renderReceipt_) {
    renderReceipt_ = [](const ReceiptData& receipt) {
      return renderReceiptBitmap(receipt, kReceiptWidthDots);
    };
  }
  central_ = makeCentral(std::move(main));
  central_->setDelegate(this);
}

// Both objects were given a plain pointer to this manager and are held by shared pointers, so they
// can outlive it; clearing the delegate keeps later callbacks from reaching a destroyed object.
PrinterManager::~PrinterManager() {
  central_->setDelegate(nullptr);
  if (peripheral_) peripheral_->setDelegate(nullptr);
}

// Compares identifiers rather than pointers, since one printer may be represented by more than one
// object. With no peripheral held it is false, so callbacks that arrive after unpair are dropped.
bool PrinterManager::isCurrent(const platform::BlePeripheral& peripheral) const {
  return peripheral_ && peripheral_->identifier() == peripheral.identifier();
}

bool PrinterManager::poweredOn() const {
  return central_->state() == BleCentralState::poweredOn;
}

// --- operations ---------------------------------------------------------------------------

void PrinterManager::startScan() {
  if (!poweredOn()) return;
  discovered_.set({});
  const bool wasPrinting = state_.get() == PrinterState::printing;
  // Set before the scan begins, because didDiscover drops results that arrive in any other state.
  state_.set(PrinterState::scanning);
  central_->scanForPeripherals(/*allowDuplicates=*/false);
  // A job cannot go on once the state has left `printing` (its callbacks are ignored from now
  // on), so it ends here rather than never.
  if (wasPrinting) finishJob(false);
}

void PrinterManager::stopScan() {
  central_->stopScan();
  // Only a running scan changes the state; stopping during a connection or a job leaves it as it
  // is.
  if (state_.get() == PrinterState::scanning) state_.set(PrinterState::disconnected);
}

void PrinterManager::connect(const DiscoveredPrinter& printer) {
  central_->stopScan();
  // Connecting anew abandons a running job; it completes with false instead of never.
  if (state_.get() == PrinterState::printing) loseLink(std::nullopt);
  // Cleared after the old job has ended, so an error left by its completion, such as a refused new
  // print, does not show during this attempt.
  lastError_.set(std::nullopt);
  // A different printer's link is cancelled first. Once beginConnecting has replaced peripheral_,
  // callbacks from the old one fail isCurrent and cannot disturb the new connection.
  if (peripheral_ && peripheral_->identifier() != printer.id) {
    central_->cancelConnection(peripheral_);
  }
  beginConnecting(printer.peripheral);
}

void PrinterManager::unpair() {
  // The job's completion runs before the connection is cancelled, and sees a printer that is no
  // longer ready, so it cannot start a job on a link about to go.
  if (state_.get() == PrinterState::printing) loseLink(std::nullopt);
  if (peripheral_) {
    central_->cancelConnection(peripheral_);
    peripheral_->setDelegate(nullptr);
  }
  // With no current peripheral, the disconnection that follows the cancel is ignored by
  // didDisconnect and cannot trigger a reconnection.
  peripheral_.reset();
  writeChar_.reset();
  connectedName_.set(std::nullopt);
  preferences_.remove(kSavedPrinterKey);
  state_.set(poweredOn() ? PrinterState::disconnected : PrinterState::unknown);
}

void PrinterManager::print(const ReceiptData& receipt, Completion completion) {
  if (state_.get() != PrinterState::ready || !peripheral_ || !writeChar_) {
    lastError_.set(std::string(kPrinterNotConnectedText));
    if (completion) completion(false);
    return;
  }
  // From here a second print is refused by the check above, even while the receipt is still being
  // rendered.
  state_.set(PrinterState::printing);
  std::optional<MonoBitmap> bitmap = renderReceipt_(receipt);
  if (!bitmap) {
    lastError_.set(std::string(kReceiptRenderFailedText));
    // Back to ready before the completion runs, so the completion may start another print at once.
    state_.set(PrinterState::ready);
    if (completion) completion(false);
    return;
  }
  sendJob(buildEscPosJob(bitmap->height, bitmap->bytesPerRow, bitmap->data, kReceiptFeedLines),
          std::move(completion));
}

// --- steps --------------------------------------------------------------------------------

void PrinterManager::beginConnecting(const std::shared_ptr<platform::BlePeripheral>& peripheral) {
  // Compared by pointer, unlike in isCurrent: a second object for the same printer takes over
  // here, and the first must stop reporting to the manager.
  if (peripheral_ && peripheral_ != peripheral) peripheral_->setDelegate(nullptr);
  // Nothing learned on the previous link may survive. A leftover score of 3, for example, could
  // not be exceeded, and the new link would end up without a write characteristic.
  writeChar_.reset();
  writeCharScore_ = -1;
  pendingCharDiscoveries_ = 0;
  cancelledByManager_ = false;
  peripheralStale_ = false;
  peripheral->setDelegate(this);
  peripheral_ = peripheral;
  state_.set(PrinterState::connecting);
  central_->connect(peripheral);
}

void PrinterManager::cancelCurrentConnection() {
  // Set before the cancel, so didDisconnect sees it however soon the callback comes. It stays set
  // until beginConnecting clears it.
  cancelledByManager_ = true;
  central_->cancelConnection(peripheral_);
}

void PrinterManager::loseLink(std::optional<std::string> jobError) {
  // Read before anything changes, as it decides whether there is a job to fail. Clearing
  // writeChar_ ahead of finishJob makes that method settle on disconnected instead of ready.
  // Without a running job, jobError is ignored and the state is left for the caller to set.
  const bool printing = state_.get() == PrinterState::printing;
  writeChar_.reset();
  connectedName_.set(std::nullopt);
  if (!printing) return;
  if (jobError) lastError_.set(std::move(jobError));
  finishJob(false);
}

void PrinterManager::reconnectSaved() {
  const std::optional<std::string> saved = preferences_.getString(kSavedPrinterKey);
  if (!saved) {
    state_.set(PrinterState::disconnected);
    return;
  }
  const std::optional<model::Uuid> identifier = model::parseUuid(*saved);
  if (!identifier) {
    state_.set(PrinterState::disconnected);
    return;
  }
  // Asks the central for the peripheral by identifier, so no scan is needed. When it knows none,
  // the state becomes disconnected and the preference is kept for a later attempt.
  const auto known = central_->retrievePeripherals({*identifier});
  if (known.empty()) {
    state_.set(PrinterState::disconnected);
    return;
  }
  beginConnecting(known.front());
}

void PrinterManager::sendJob(ByteBuffer job, Completion completion) {
  writeType_ = writeTypeFor(*writeChar_);
  // A reported limit of 244 gives chunks of 180. The lower bound also keeps the size above 0,
  // which splitIntoChunks needs.
  const int chunkSize =
      std::clamp(peripheral_->maximumWriteValueLength(writeType_), kMinChunkSize, kMaxChunkSize);
  pending_ = splitIntoChunks(chunkSize, job);
  cursor_ = 0;
  // A job still waiting for its completion is not dropped silently: it failed.
  if (Completion earlier = std::exchange(onComplete_, nullptr)) earlier(false);
  onComplete_ = std::move(completion);
  state_.set(PrinterState::printing);
  pumpWrites();
}

void PrinterManager::pumpWrites() {
  // The job can only go on while both the peripheral and its write characteristic are held;
  // otherwise it fails here.
  if (!peripheral_ || !writeChar_) {
    finishJob(false);
    return;
  }
  for (;;) {
    // Tested before readiness, so a job whose last chunk has gone out ends without waiting for the
    // printer to accept more. With response, this point is reached only after the last chunk is
    // acknowledged; without response, as soon as it is handed over.
    if (cursor_ >= pending_.size()) {
      finishJob(true);
      return;
    }
    // Without response, chunks go out in a row until the peripheral refuses more. cursor_ keeps
    // the place, and the next call continues with the same unsent chunk.
    if (writeType_ == BleWriteType::withoutResponse &&
        !peripheral_->canSendWriteWithoutResponse()) {
      return;  // isReadyToSendWriteWithoutResponse resumes
    }
    peripheral_->writeValue(pending_[cursor_], *writeChar_, writeType_);
    ++cursor_;
    if (writeType_ == BleWriteType::withResponse) return;  // didWriteValue resumes
  }
}

void PrinterManager::finishJob(bool success) {
  pending_.clear();
  cursor_ = 0;
  // Taken out of the member first, so it runs at most once, and a print started from inside it can
  // store its own completion without being overwritten.
  Completion completion = std::exchange(onComplete_, nullptr);
  if (success) lastError_.set(std::nullopt);
  // When startScan has already moved the state to scanning, it is left alone. Otherwise the
  // outcome depends on the link: a failed write on a live connection returns to ready, a lost link
  // gives disconnected.
  if (state_.get() == PrinterState::printing) {
    state_.set(peripheral_ && writeChar_ ? PrinterState::ready : PrinterState::disconnected);
  }
  if (completion) completion(success);
}

// --- central callbacks --------------------------------------------------------------------

void PrinterManager::centralDidUpdateState(platform::BleCentral& central) {
  const BleCentralState radio = central.state();
  if (radio != BleCentralState::poweredOn) {
    // The radio going away ends every connection without a disconnection callback: the job
    // fails now, and the peripheral held is only good for reconnecting.
    if (peripheral_) peripheralStale_ = true;
    // Must come before the switch: loseLink recognises a running job by the printing state, which
    // the switch is about to replace.
    loseLink(std::string(kDisconnectedWhilePrintingText));
  }
  switch (radio) {
    case BleCentralState::unsupported:
      state_.set(PrinterState::unsupported);
      return;
    case BleCentralState::unauthorized:
      state_.set(PrinterState::unauthorized);
      return;
    case BleCentralState::poweredOff:
      state_.set(PrinterState::poweredOff);
      return;
    case BleCentralState::unknown:
    case BleCentralState::resetting:
      state_.set(PrinterState::unknown);
      return;
    case BleCentralState::poweredOn:
      break;
  }
  // After a launch no peripheral is held, and after the radio was off the held one is stale; both
  // cases go back to the remembered printer, if there is one.
  if ((!peripheral_ || peripheralStale_) && preferences_.contains(kSavedPrinterKey)) {
    reconnectSaved();
    return;
  }
  const PrinterState now = state_.get();
  // A repeated powered-on report must not mark a working connection as disconnected.
  if (now != PrinterState::ready && now != PrinterState::printing) {
    state_.set(PrinterState::disconnected);
  }
}

void PrinterManager::didDiscover(platform::BleCentral& /*central*/,
                                 const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                 const platform::BleAdvertisement& advertisement, int rssi) {
  // Results still arriving after the scan has ended are dropped.
  if (state_.get() != PrinterState::scanning) return;
  const std::optional<std::string> name =
      advertisement.localName ? advertisement.localName : peripheral->name();
  // Devices without a name are left out of the list.
  if (!name || name->empty()) return;
  DiscoveredPrinter entry{peripheral->identifier(), *name, rssi, peripheral};
  std::vector<DiscoveredPrinter> list = discovered_.get();
  // Equality looks at the id alone, so a repeated sighting replaces the entry in place with its
  // new name and signal strength. The list is not sorted again then, only when a new printer is
  // added.
  const auto existing = std::find(list.begin(), list.end(), entry);
  if (existing != list.end()) {
    *existing = std::move(entry);
  } else {
    list.push_back(std::move(entry));
    // Strongest signal first, so −50 comes before −80; equal strengths keep their current order.
    std::stable_sort(list.begin(), list.end(),
                     [](const auto& a, const auto& b) { return a.rssi > b.rssi; });
  }
  discovered_.set(std::move(list));
}

void PrinterManager::didConnect(platform::BleCentral& /*central*/,
                                const std::shared_ptr<platform::BlePeripheral>& peripheral) {
  if (!isCurrent(*peripheral)) return;
  peripheral_->discoverServices();
}

void PrinterManager::didFailToConnect(platform::BleCentral& /*central*/,
                                      const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                      const std::optional<platform::BleError>& error) {
  if (!isCurrent(*peripheral)) return;
  lastError_.set(describe(error, kConnectFailedText));
  // No retry follows, even for the remembered printer, whose preference stays in place.
  state_.set(PrinterState::disconnected);
}

void PrinterManager::didDisconnect(platform::BleCentral& central,
                                   const std::shared_ptr<platform::BlePeripheral>& peripheral,
                                   const std::optional<platform::BleError>& error) {
  if (!isCurrent(*peripheral)) return;
  loseLink(describe(error, kDisconnectedWhilePrintingText));
  // Only a link lost without being asked for is restored; a connection the manager cancelled
  // itself (discovery failed, no write characteristic) would fail the same way again.
  if (preferences_.contains(kSavedPrinterKey) && isCurrent(*peripheral) &&
      !cancelledByManager_) {
    // loseLink has emptied writeChar_, so the score must go too: the same characteristic scoring 3
    // again would not beat an old 3, and no write target would be found.
    writeCharScore_ = -1;
    pendingCharDiscoveries_ = 0;
    state_.set(PrinterState::connecting);
    central.connect(peripheral_);
    return;
  }
  state_.set(poweredOn() ? PrinterState::disconnected : PrinterState::unknown);
}

// --- peripheral callbacks -----------------------------------------------------------------

void PrinterManager::didDiscoverServices(platform::BlePeripheral& peripheral,
                                         const std::optional<platform::BleError>& error) {
  if (!isCurrent(peripheral)) return;
  if (error) {
    lastError_.set(error->localizedDescription);
    // Cancelling through this method keeps didDisconnect from reconnecting and running into the
    // same failure.
    cancelCurrentConnection();
    state_.set(PrinterState::disconnected);
    return;
  }
  const std::optional<std::vector<platform::BleService>> services = peripheral_->services();
  if (!services || services->empty()) {
    lastError_.set(std::string(kNoServicesText));
    cancelCurrentConnection();
    state_.set(PrinterState::disconnected);
    return;
  }
  // The full count is set before the first request, since each answer lowers it; with three
  // services, the third answer completes the discovery.
  pendingCharDiscoveries_ = static_cast<int>(services->size());
  for (const auto& service : *services) peripheral_->discoverCharacteristics(service);
}

void PrinterManager::didDiscoverCharacteristics(platform::BlePeripheral& peripheral,
                                                const platform::BleService& service,
                                                const std::optional<platform::BleError>&) {
  if (!isCurrent(peripheral)) return;
  // The best score carries over from one service to the next, so the winner is chosen across the
  // whole printer. The error is not examined: a service that failed still counts as answered and
  // does not hold up the rest.
  for (const auto& characteristic : service.characteristics) {
    const int score = writeCharacteristicScore(service.uuid, characteristic.properties);
    if (score > writeCharScore_) {  // strictly: the first of equal scores keeps the place
      writeChar_ = characteristic;
      writeCharScore_ = score;
    }
  }
  if (--pendingCharDiscoveries_ > 0) return;
  // A scan started or a radio lost in the meantime has moved the state on, and a late answer must
  // not turn it to ready.
  if (state_.get() != PrinterState::connecting) return;
  if (writeChar_) {
    connectedName_.set(peripheral_->name());
    // Remembered only now that a write target is known, so a device that cannot print is not
    // stored. reconnectSaved parses this text again.
    preferences_.set(kSavedPrinterKey, model::uuidUpperString(peripheral_->identifier()));
    writeType_ = writeTypeFor(*writeChar_);
    state_.set(PrinterState::ready);
  } else {
    lastError_.set(std::string(kNoWriteCharacteristicText));
    cancelCurrentConnection();
    state_.set(PrinterState::disconnected);
  }
}

void PrinterManager::isReadyToSendWriteWithoutResponse(platform::BlePeripheral& peripheral) {
  // Readiness may be signalled when no job is running; there is nothing to resume then.
  if (!isCurrent(peripheral) || state_.get() != PrinterState::printing) return;
  pumpWrites();
}

void PrinterManager::didWriteValue(platform::BlePeripheral& peripheral,
                                   const platform::BleCharacteristic& /*characteristic*/,
                                   const std::optional<platform::BleError>& error) {
  // An acknowledgement for a job that has already ended, for example because a scan began, is
  // ignored.
  if (!isCurrent(peripheral) || state_.get() != PrinterState::printing) return;
  // One failed chunk ends the job and the remaining chunks are discarded. The connection is kept,
  // so the printer can be ready for another print.
  if (error) {
    lastError_.set(error->localizedDescription);
    finishJob(false);
    return;
  }
  // The acknowledged chunk is already behind cursor_, so this sends the next one or, after the
  // last, completes the job with true.
  pumpWrites();
}

}  // namespace dz::printing
