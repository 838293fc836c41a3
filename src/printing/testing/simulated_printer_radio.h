#pragma once
// A Bluetooth LE radio with one simulated thermal printer in range, for machines without
// Bluetooth (`make run` with DZ_SIMULATED_PRINTER=1) and for screen tests: the printer is found
// by every scan, connects, and each job it receives is decoded and handed to `onJob` (the app
// writes it as a PNG). The printer answers every write (its characteristic takes writes with
// response), so a job `onJob` could not print fails as a real printer's failed print does: the
// write that completed it is answered with kSimulatedPrintFailedText, which the printer manager
// reports as its error. Everything runs on the main executor, like the fake radio it is built on.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>

#include "printing/escpos_decoder.h"
#include "printing/testing/fake_ble.h"
#include "printing/testing/simulated_printer.h"

namespace dz::printing::testing {

// The simulated printer's answer to the write that completed a job it could not print.
inline constexpr const char* kSimulatedPrintFailedText = "تعذّرت الطباعة";

class SimulatedPrinterRadio final : public platform::BleCentral {
 public:
  // Prints one job; false when it could not be printed. Without one, every job prints.
  using JobSink = std::function<bool(const EscPosDecodeResult& job)>;

  SimulatedPrinterRadio(boost::asio::any_io_executor main, JobSink onJob,
                        std::string name = "MTP-II Simulated");
  ~SimulatedPrinterRadio() override;

  SimulatedPrinter& printer() { return *printer_; }
  FakeBleCentral& radio() { return *central_; }

  platform::BleCentralState state() const override { return central_->state(); }
  void setDelegate(platform::BleCentralDelegate* delegate) override;
  void scanForPeripherals(bool allowDuplicates) override;
  void stopScan() override { central_->stopScan(); }
  void connect(const std::shared_ptr<platform::BlePeripheral>& peripheral) override;
  void cancelConnection(const std::shared_ptr<platform::BlePeripheral>& peripheral) override;
  std::vector<std::shared_ptr<platform::BlePeripheral>> retrievePeripherals(
      const std::vector<platform::BleUuid>& identifiers) override;

 private:
  // Hands the jobs completed since the last call to `onJob_`; the printer's failure when one of
  // them could not be printed.
  std::optional<platform::BleError> deliverNewJobs();

  std::string name_;
  std::unique_ptr<FakeBleCentral> central_;
  std::unique_ptr<SimulatedPrinter> printer_;
  JobSink onJob_;
  std::size_t jobsDelivered_ = 0;
};

// Writes a decoded job's raster as a PNG named "receipt-<n>.png" in `directory` (made when
// missing), <n> one more than the highest number such a file in the folder already has, so that
// receipts of earlier runs (or of another printer writing there) are never overwritten; returns
// the file written, nothing when it could not be written. A receipt appears under its name only
// once it is whole and on the disk: a write that fails part-way (a full disk) leaves no file
// behind and takes no number.
std::optional<std::filesystem::path> writeJobImage(const EscPosDecodeResult& job,
                                                   const std::filesystem::path& directory);

// Removes from `directory` what receipts cut off by an ended process left there: the hidden files
// writeJobImage writes a receipt into before it takes its number, named
// ".receipt-part-<pid>-<count>", whose <pid> is no running process or is this process's own (left
// by an earlier process that had the same id: this one writes none until it prints). A file of
// another running process, which may be writing it at this moment, stays, and so does every
// file of another name or shape and every directory. Call it before this process prints into
// the folder (the app does as its printer starts). Returns the files removed; one that cannot
// be removed stays, as harmless as before (the numbering never counts it).
std::vector<std::filesystem::path> removeCutOffReceipts(const std::filesystem::path& directory);

}  // namespace dz::printing::testing
