#pragma once
// PrinterManager: the one long-lived owner of the Bluetooth LE thermal printer. It follows the
// radio's state, scans for printers, connects the one the user picks, chooses the
// characteristic to write to, remembers that printer across launches (preference
// "dazoru.printer.peripheralID") and reconnects to it, and prints a receipt: rendered to a
// 1-bit raster, encoded as one ESC/POS job and written in chunks paced by the printer.
//
// Threading: everything runs on the main executor: the operations, the radio's callbacks (the
// central is made on that executor) and the print completions, which are called synchronously
// inside the operation or callback that ends the job, after `state` and `lastError` have taken
// their new values. There are no locks, timers or background tasks.
//
// Failures are reported through `lastError` (Arabic texts for the settings page) and the
// completion's flag; nothing is thrown. Nothing is retried except reconnecting the remembered
// printer after a link loss it did not ask for and when the radio comes on.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "engine/async/published.h"
#include "platform/ble.h"
#include "platform/preferences.h"
#include "printing/escpos_job.h"
#include "printing/raster.h"
#include "printing/receipt_data.h"

namespace dz::printing {

enum class PrinterState {
  unknown,       // radio state not reported yet, resetting, or printer forgotten while off
  poweredOff,    // Bluetooth is switched off
  unauthorized,  // the app may not use Bluetooth
  unsupported,   // no Bluetooth LE on this device
  disconnected,  // Bluetooth on, no printer connected
  scanning,      // a scan for printers is running
  connecting,    // connecting, or discovering services and characteristics
  ready,         // connected with a write characteristic: printing is possible
  printing,      // a job is being written
};

const char* toString(PrinterState state);

// A printer seen by the current scan. Equal when the ids are equal, whatever else differs.
struct DiscoveredPrinter {
  platform::BleUuid id{};
  std::string name;  // the advertised local name, else the peripheral's own name
  int rssi = 0;      // dBm of the latest advertisement seen
  std::shared_ptr<platform::BlePeripheral> peripheral;

  friend bool operator==(const DiscoveredPrinter& a, const DiscoveredPrinter& b) {
    return a.id == b.id;
  }
};

// Preference key of the remembered printer: its identifier as upper-case UUID text.
inline constexpr const char* kSavedPrinterKey = "dazoru.printer.peripheralID";

// Texts of `lastError`.
inline constexpr const char* kPrinterNotConnectedText = "الطابعة غير متصلة";
inline constexpr const char* kReceiptRenderFailedText = "تعذّر تجهيز الإيصال للطباعة";
inline constexpr const char* kConnectFailedText = "تعذّر الاتصال بالطابعة";
inline constexpr const char* kDisconnectedWhilePrintingText = "انقطع الاتصال أثناء الطباعة";
inline constexpr const char* kNoServicesText = "تعذّر قراءة خدمات الطابعة";
inline constexpr const char* kNoWriteCharacteristicText = "تعذّر العثور على منفذ كتابة للطابعة";

// Chunk sizes: the platform's maximum write length clamped to this range.
inline constexpr int kMinChunkSize = 20;
inline constexpr int kMaxChunkSize = 180;
// Printer dots across a receipt, and lines fed after it.
inline constexpr int kReceiptWidthDots = 576;
inline constexpr int kReceiptFeedLines = 4;

// Whether the service UUID is one of the printer services that rank write characteristics
// first: 18F0, FFE0, FF00 and 49535343-FE7D-4AE5-8FA9-9FAFD205E455.
bool isKnownPrinterService(const platform::BleUuid& service);

// The rank of a characteristic as the printer's write target: −1 when it cannot be written,
// else 2 in a known printer service, plus 1 when it takes writes with response.
int writeCharacteristicScore(const platform::BleUuid& service, std::uint32_t properties);

// `bytes` cut into consecutive pieces of `size` bytes, the last holding the remainder; no piece
// for no bytes. `size` must be at least 1.
std::vector<ByteBuffer> splitIntoChunks(int size, const ByteBuffer& bytes);

class PrinterManager final : public platform::BleCentralDelegate,
                             public platform::BlePeripheralDelegate {
 public:
  using Completion = std::function<void(bool success)>;
  // Makes the central on the given (main) executor; its callbacks must arrive there.
  using CentralFactory =
      std::function<std::shared_ptr<platform::BleCentral>(boost::asio::any_io_executor)>;
  // Renders a receipt for the printer; nullopt when no image could be made.
  using ReceiptRenderer = std::function<std::optional<MonoBitmap>(const ReceiptData&)>;

  // Creates the central through `makeCentral` and becomes its delegate; the central reports
  // the radio's state later, queued. `preferences` must outlive the manager. Receipts are
  // rendered by `renderReceipt`, by default the thermal receipt 576 dots wide.
  PrinterManager(boost::asio::any_io_executor main, const CentralFactory& makeCentral,
                 platform::Preferences& preferences, ReceiptRenderer renderReceipt = {});
  // Unregisters from the central and the peripheral. A job still running is dropped without
  // calling its completion.
  ~PrinterManager() override;
  PrinterManager(const PrinterManager&) = delete;
  PrinterManager& operator=(const PrinterManager&) = delete;

  // Published state, observed by the views.
  const engine::Published<PrinterState>& state() const { return state_; }
  const engine::Published<std::vector<DiscoveredPrinter>>& discovered() const {
    return discovered_;
  }
  const engine::Published<std::optional<std::string>>& connectedName() const {
    return connectedName_;
  }
  const engine::Published<std::optional<std::string>>& lastError() const { return lastError_; }

  // Starts a scan (no time limit) when Bluetooth is on; otherwise does nothing.
  void startScan();
  void stopScan();
  // Connects a scanned printer; `state` stays `connecting` until a callback moves it.
  void connect(const DiscoveredPrinter& printer);
  // Disconnects and forgets the printer; a running job completes with false first.
  void unpair();
  // Prints the receipt. `completion` (may be empty) is called exactly once: true when the whole
  // job was handed to the printer, false when the print is refused (not ready, or another job
  // runs) or the job fails.
  void print(const ReceiptData& receipt, Completion completion);

  // --- radio callbacks ------------------------------------------------------------------
  void centralDidUpdateState(platform::BleCentral& central) override;
  void didDiscover(platform::BleCentral& central,
                   const std::shared_ptr<platform::BlePeripheral>& peripheral,
                   const platform::BleAdvertisement& advertisement, int rssi) override;
  void didConnect(platform::BleCentral& central,
                  const std::shared_ptr<platform::BlePeripheral>& peripheral) override;
  void didFailToConnect(platform::BleCentral& central,
                        const std::shared_ptr<platform::BlePeripheral>& peripheral,
                        const std::optional<platform::BleError>& error) override;
  void didDisconnect(platform::BleCentral& central,
                     const std::shared_ptr<platform::BlePeripheral>& peripheral,
                     const std::optional<platform::BleError>& error) override;
  void didDiscoverServices(platform::BlePeripheral& peripheral,
                           const std::optional<platform::BleError>& error) override;
  void didDiscoverCharacteristics(platform::BlePeripheral& peripheral,
                                  const platform::BleService& service,
                                  const std::optional<platform::BleError>& error) override;
  void isReadyToSendWriteWithoutResponse(platform::BlePeripheral& peripheral) override;
  void didWriteValue(platform::BlePeripheral& peripheral,
                     const platform::BleCharacteristic& characteristic,
                     const std::optional<platform::BleError>& error) override;

 private:
  bool isCurrent(const platform::BlePeripheral& peripheral) const;
  bool poweredOn() const;
  // Makes `peripheral` current and asks the central to connect it.
  void beginConnecting(const std::shared_ptr<platform::BlePeripheral>& peripheral);
  // Cancels the current connection on the manager's own account: the disconnection that
  // follows is not followed by a reconnection.
  void cancelCurrentConnection();
  // The link to the printer is gone: the write characteristic and name go with it, and a
  // running job completes with false (a print started from its completion is refused, since
  // the printer is no longer ready). `jobError`, when given, becomes `lastError` for that job.
  void loseLink(std::optional<std::string> jobError);
  void reconnectSaved();
  void sendJob(ByteBuffer job, Completion completion);
  void pumpWrites();
  void finishJob(bool success);

  platform::Preferences& preferences_;
  ReceiptRenderer renderReceipt_;
  // Declared first so that it goes last: peripherals held below may refer to it.
  std::shared_ptr<platform::BleCentral> central_;

  engine::Published<PrinterState> state_{PrinterState::unknown};
  engine::Published<std::vector<DiscoveredPrinter>> discovered_;
  engine::Published<std::optional<std::string>> connectedName_;
  engine::Published<std::optional<std::string>> lastError_;

  std::shared_ptr<platform::BlePeripheral> peripheral_;
  std::optional<platform::BleCharacteristic> writeChar_;
  platform::BleWriteType writeType_ = platform::BleWriteType::withoutResponse;
  int pendingCharDiscoveries_ = 0;
  int writeCharScore_ = -1;
  std::vector<ByteBuffer> pending_;
  std::size_t cursor_ = 0;
  Completion onComplete_;
  // The manager cancelled the current peripheral's connection itself.
  bool cancelledByManager_ = false;
  // The radio left the powered-on state since the current peripheral was connected, which
  // ended its connection.
  bool peripheralStale_ = false;
};

}  // namespace dz::printing
