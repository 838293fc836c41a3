#include "printing/testing/simulated_printer_radio.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <limits>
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

constexpr std::string_view kPartPrefix = ".receipt-part-";

// The name of the file a receipt is written into by process `pid`, its `count`th.
std::string partFileName(pid_t pid, unsigned count) {
  return std::string(kPartPrefix) + std::to_string(pid) + "-" + std::to_string(count);
}

// A decimal number as std::to_string writes it (no sign, no leading zero), or nothing.
std::optional<std::uint64_t> plainNumber(std::string_view text) {
  if (text.empty() || (text.size() > 1 && text.front() == '0')) return std::nullopt;
  std::uint64_t number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// The process id in `name` when it is exactly a name partFileName makes, with an id above 0.
std::optional<pid_t> partFileOwner(std::string_view name) {
  if (!name.starts_with(kPartPrefix)) return std::nullopt;
  name.remove_prefix(kPartPrefix.size());
  const auto dash = name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const auto pid = plainNumber(name.substr(0, dash));
  if (!pid || *pid == 0 || *pid > std::uint64_t(std::numeric_limits<pid_t>::max()) ||
      !plainNumber(name.substr(dash + 1))) {
    return std::nullopt;
  }
  return static_cast<pid_t>(*pid);
}

// Whether a process with id `pid` (above 0) runs: one of another user's counts (EPERM).
bool processRuns(pid_t pid) { return ::kill(pid, 0) == 0 || errno != ESRCH; }

// A receipt being written: a file beside the receipts under a hidden name of its own, which the
// numbering passes over (it neither starts with "receipt-" nor ends with ".png"). It is removed
// when this goes, unless it was moved into place; one left by a process that ended while writing
// it is never counted as a receipt, and removeCutOffReceipts removes it.
class PartFile {
 public:
  explicit PartFile(const std::filesystem::path& directory) {
    static std::atomic<unsigned> made{0};
    // The process id and a counter make the name; a leftover of an earlier process that had
    // the same id only moves this one on to the next count.
    for (int attempt = 0; attempt < 100; ++attempt) {
      auto path = directory / partFileName(::getpid(), made.fetch_add(1));
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd_ >= 0) {
        path_ = std::move(path);
        return;
      }
      if (errno != EEXIST) return;
    }
  }
  ~PartFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  PartFile(const PartFile&) = delete;
  PartFile& operator=(const PartFile&) = delete;

  bool isOpen() const { return fd_ >= 0; }

  // Writes all of `bytes`, then flushes the file to the disk and closes it; false when any of
  // it failed (a full disk, a file size limit), and the file can then only be removed.
  bool writeWhole(const QByteArray& bytes) {
    std::size_t done = 0;
    const auto size = static_cast<std::size_t>(bytes.size());
    while (done < size) {
      const auto n = ::write(fd_, bytes.constData() + done, size - done);
      if (n < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = ::close(fd_) == 0;
    fd_ = -1;
    return synced && closed;
  }

  enum class Move { moved, taken, failed };
  // Gives the whole file the name `target` when no file has it yet; `taken` when one has.
  Move moveTo(const std::filesystem::path& target) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) {
      path_.clear();
      return Move::moved;
    }
    if (errno == EEXIST) return Move::taken;
    // A file system that cannot rename without replacing: a second link under the new name,
    // which is refused just the same when the name is taken.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return Move::failed;
    if (::link(path_.c_str(), target.c_str()) != 0) {
      return errno == EEXIST ? Move::taken : Move::failed;
    }
    ::unlink(path_.c_str());
    path_.clear();
    return Move::moved;
  }

 private:
  std::filesystem::path path_;
  int fd_ = -1;
};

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
  // The receipt is written whole under a name of its own first and only then takes its number,
  // so a write cut short (a full disk) leaves no part of a receipt behind and takes no number.
  PartFile part(directory);
  if (!part.isOpen() || !part.writeWhole(png)) return std::nullopt;
  // The number is taken only when no file has it: a printer of another run writing into the
  // same folder between the look and the move makes this one move on to the next number
  // instead of writing over its receipt.
  for (std::uint64_t number = highestReceiptNumber(directory) + 1;; ++number) {
    const auto path = directory / ("receipt-" + std::to_string(number) + ".png");
    switch (part.moveTo(path)) {
      case PartFile::Move::moved:
        return path;
      case PartFile::Move::taken:
        continue;
      case PartFile::Move::failed:
        return std::nullopt;
    }
  }
}

std::vector<std::filesystem::path> removeCutOffReceipts(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> removed;
  const pid_t self = ::getpid();
  std::error_code error;
  for (std::filesystem::directory_iterator entry(directory, error), end; !error && entry != end;
       entry.increment(error)) {
    const auto owner = partFileOwner(entry->path().filename().string());
    if (!owner || (*owner != self && processRuns(*owner))) continue;
    // Only a regular file, never what a link points to.
    std::error_code statusError;
    if (!std::filesystem::is_regular_file(entry->symlink_status(statusError)) || statusError) {
      continue;
    }
    std::error_code removeError;
    if (std::filesystem::remove(entry->path(), removeError)) removed.push_back(entry->path());
  }
  return removed;
}

}  // namespace dz::printing::testing
