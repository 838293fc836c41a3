#include "printing/testing/simulated_printer_radio.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QString>

#include <charconv>
#include <cstdint>
#include <string_view>
#include <system_error>

namespace dz::printing::testing {

namespace {

// The printer's identifier: fixed, so a printer paired in one run is the remembered one next.
constexpr platform::BleUuid kSimulatedPrinterId = {0x5D, 0x1E, 0x00, 0x01, 0x00, 0x00, 0x40, 0x00,
                                                   0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01};

// The highest <n> of the files named "receipt-<n>.png" in `directory`; 0 when there is none
// (or no folder). Other files, and numbers too large to count, are passed over.
std::uint64_t highestReceiptNumber(const std::filesystem::path& directory) {
  constexpr std::string_view kPrefix = "receipt-";
  constexpr std::string_view kSuffix = ".png";
  std::uint64_t highest = 0;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.size() <= kPrefix.size() + kSuffix.size() || !name.starts_with(kPrefix) ||
        !name.ends_with(kSuffix)) {
      continue;
    }
    const char* first = name.data() + kPrefix.size();
    const char* last = name.data() + name.size() - kSuffix.size();
    std::uint64_t number = 0;
    const auto [end_of_number, failure] = std::from_chars(first, last, number);
    if (failure == std::errc() && end_of_number == last && number > highest) highest = number;
  }
  return highest;
}

}  // namespace

SimulatedPrinterRadio::SimulatedPrinterRadio(boost::asio::any_io_executor main, JobSink onJob,
                                             std::string name)
    : name_(std::move(name)),
      central_(std::make_unique<FakeBleCentral>(main)),
      onJob_(std::move(onJob)) {
  SimulatedPrinterOptions options;
  options.name = name_;
  // Writes with response, so that the printer can answer the one that completes a job with
  // whether the job printed.
  options.properties = platform::kBlePropertyWrite | platform::kBlePropertyWriteWithoutResponse;
  printer_ = std::make_unique<SimulatedPrinter>(main, kSimulatedPrinterId, options);
  central_->addKnown(printer_->peripheral());
  // The simulated printer's sink keeps the bytes; look for finished jobs after each write.
  printer_->setOnReceive([this] { return deliverNewJobs(); });
}

SimulatedPrinterRadio::~SimulatedPrinterRadio() = default;

void SimulatedPrinterRadio::setDelegate(platform::BleCentralDelegate* delegate) {
  central_->setDelegate(delegate);
}

void SimulatedPrinterRadio::scanForPeripherals(bool allowDuplicates) {
  central_->scanForPeripherals(allowDuplicates);
  central_->advertise(printer_->peripheral(), platform::BleAdvertisement{name_}, -52);
}

void SimulatedPrinterRadio::connect(const std::shared_ptr<platform::BlePeripheral>& peripheral) {
  central_->connect(peripheral);
}

void SimulatedPrinterRadio::cancelConnection(
    const std::shared_ptr<platform::BlePeripheral>& peripheral) {
  central_->cancelConnection(peripheral);
}

std::vector<std::shared_ptr<platform::BlePeripheral>> SimulatedPrinterRadio::retrievePeripherals(
    const std::vector<platform::BleUuid>& identifiers) {
  return central_->retrievePeripherals(identifiers);
}

std::optional<platform::BleError> SimulatedPrinterRadio::deliverNewJobs() {
  const auto jobs = printer_->jobs();
  bool printed = true;
  for (; jobsDelivered_ < jobs.size(); ++jobsDelivered_) {
    if (onJob_ && !onJob_(jobs[jobsDelivered_])) printed = false;
  }
  if (printed) return std::nullopt;
  return platform::BleError{kSimulatedPrintFailedText};
}

std::optional<std::filesystem::path> writeJobImage(const EscPosDecodeResult& job,
                                                   const std::filesystem::path& directory) {
  const MonoBitmap& bitmap = job.bitmap;
  if (bitmap.width <= 0 || bitmap.height <= 0) return std::nullopt;
  QImage image(bitmap.width, bitmap.height, QImage::Format_Grayscale8);
  // The job carries the receipt turned by 180 degrees (the printer feeds it out that way);
  // the file shows it the right way up.
  for (int y = 0; y < bitmap.height; ++y) {
    uchar* line = image.scanLine(bitmap.height - 1 - y);
    for (int x = 0; x < bitmap.width; ++x) {
      const std::uint8_t byte = bitmap.data[static_cast<std::size_t>(y * bitmap.bytesPerRow + x / 8)];
      const bool black = (byte >> (7 - x % 8)) & 1;
      line[bitmap.width - 1 - x] = black ? 0 : 255;
    }
  }
  QByteArray png;
  QBuffer buffer(&png);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;

  std::error_code error;
  std::filesystem::create_directories(directory, error);
  // The name is taken only when no file has it (the system creates the file only if it does not
  // exist): a printer of another run writing into the same folder between the look and the
  // write makes this one move on to the next number instead of writing over its receipt.
  for (std::uint64_t number = highestReceiptNumber(directory) + 1;; ++number) {
    const auto path = directory / ("receipt-" + std::to_string(number) + ".png");
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (file.exists()) continue;
      return std::nullopt;
    }
    if (file.write(png) != png.size() || !file.flush()) {
      file.remove();
      return std::nullopt;
    }
    file.close();
    if (file.error() != QFileDevice::NoError) {
      file.remove();
      return std::nullopt;
    }
    return path;
  }
}

}  // namespace dz::printing::testing
