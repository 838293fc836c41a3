// The simulated printer's folder fills up part-way through a receipt: the printer manager is told
// the print failed, no part of the receipt is left in the folder, and the next receipt takes the
// number after the last whole one.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include "engine/async/test_main_executor.h"
#include "platform/preferences.h"
#include "printing/printer_manager.h"
#include "printing/testing/simulated_printer_radio.h"
#include "testing/exit_with_failures.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"

namespace dz::printing::testing {
namespace {

// The room left on the disk: a receipt's PNG is several times as large.
constexpr std::uintmax_t kRoomLeft = 4096;

// A receipt raster 576 dots wide of scattered dots, which compress poorly.
MonoBitmap scatteredDots(int rows) {
  MonoBitmap bitmap{kReceiptWidthDots, rows, kReceiptWidthDots / 8, {}};
  bitmap.data.resize(static_cast<std::size_t>(rows * bitmap.bytesPerRow));
  std::uint32_t seed = 12345;
  for (auto& byte : bitmap.data) {
    seed = seed * 1664525u + 1013904223u;
    byte = static_cast<std::uint8_t>(seed >> 24);
  }
  return bitmap;
}

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Prints a receipt of `rows` rows while the disk fills, then once there is room again. Runs in a
// process of its own (the file size limit is the whole process's).
void printWhileTheDiskFills(int rows) {
  const dz::testing::TempDir dir;
  const auto folder = dir.path() / "printed";
  std::filesystem::create_directories(folder);
  // A receipt of an earlier run, and what a run that crashed while writing one left.
  std::ofstream(folder / "receipt-3.png") << "an earlier receipt";
  std::ofstream(folder / ".receipt-part-1-0") << "half a receipt";
  const std::vector<std::string> before = {".receipt-part-1-0", "receipt-3.png"};

  engine::TestMainExecutor main;
  platform::MemoryPreferences preferences;
  std::vector<std::optional<std::filesystem::path>> written;
  const MonoBitmap raster = scatteredDots(rows);
  PrinterManager manager(
      main.executor(),
      [&](boost::asio::any_io_executor executor) {
        return std::make_shared<SimulatedPrinterRadio>(
            executor, [&](const EscPosDecodeResult& job) {
              written.push_back(writeJobImage(job, folder));
              return written.back().has_value();
            });
      },
      preferences, [&](const ReceiptData&) { return raster; });
  main.poll();
  manager.startScan();
  main.poll();
  ASSERT_FALSE(manager.discovered().get().empty());
  manager.connect(manager.discovered().get().front());
  main.poll();
  ASSERT_EQ(manager.state().get(), PrinterState::ready);

  std::optional<bool> printed;
  {
    const dz::testing::FileSizeLimit diskFull(kRoomLeft);
    manager.print(ReceiptData{}, [&](bool ok) { printed = ok; });
    main.poll();
  }
  EXPECT_EQ(printed, false);
  EXPECT_EQ(manager.lastError().get(), std::optional<std::string>(kSimulatedPrintFailedText));
  EXPECT_EQ(manager.state().get(), PrinterState::ready);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], std::nullopt);
  EXPECT_EQ(namesIn(folder), before);

  printed.reset();
  manager.print(ReceiptData{}, [&](bool ok) { printed = ok; });
  main.poll();
  EXPECT_EQ(printed, true);
  EXPECT_EQ(manager.lastError().get(), std::nullopt);
  const auto next = folder / "receipt-4.png";
  ASSERT_EQ(written.size(), 2u);
  EXPECT_EQ(written[1], next);
  EXPECT_EQ(namesIn(folder), (std::vector<std::string>{before[0], before[1], "receipt-4.png"}));
  // The same receipt whole: the failed write was cut short part-way through it.
  EXPECT_GT(std::filesystem::file_size(next), kRoomLeft + 1024);
  const QImage image(QString::fromStdString(next.string()));
  EXPECT_EQ(image.width(), kReceiptWidthDots);
  EXPECT_EQ(image.height(), raster.height);
}

// A short receipt, whose picture a buffered writer would hold back until it is flushed, and a
// long one, which such a writer passes straight on.
TEST(PrintCutShort, NoPartIsLeftAndTheNextReceiptTakesTheNumberAfterTheLastWholeOne) {
  EXPECT_EXIT(dz::testing::exitWithFailures([] {
                for (const int rows : {60, 400}) {
                  SCOPED_TRACE(rows);
                  printWhileTheDiskFills(rows);
                }
              }),
              ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace dz::printing::testing
