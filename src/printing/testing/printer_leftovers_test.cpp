// What receipts cut off by a killed app leave in the simulated printer's folder: the hidden file
// a receipt is written into before it takes its number. The printer's next start removes those
// of processes that have ended (and its own, left by an earlier process of the same id), never
// one that a running process may be writing, nor any other file; the numbers go on from the last
// whole receipt as before.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "printing/escpos_decoder.h"
#include "printing/escpos_job.h"
#include "printing/testing/simulated_printer_radio.h"
#include "testing/temp_dir.h"
#include "testing/waiting_child.h"

// A namespace of its own: the folder's tests are built as one unit.
namespace dz::printing::testing::printer_leftovers {
namespace {

std::string partName(long pid, const std::string& count = "0") {
  return ".receipt-part-" + std::to_string(pid) + "-" + count;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

std::set<std::string> namesOf(const std::vector<std::filesystem::path>& paths) {
  std::set<std::string> names;
  for (const auto& path : paths) names.insert(path.filename().string());
  return names;
}

// A job of a few rows, decoded as the printer reads it.
EscPosDecodeResult smallJob() {
  const std::vector<std::uint8_t> raster(2 * 30, 0x5A);
  const ByteBuffer job = buildEscPosJob(30, 2, raster, 4);
  return decodeEscPosJob(job);
}

class PrinterLeftovers : public ::testing::Test {
 protected:
  void put(const std::string& name, std::size_t bytes = 16) {
    std::ofstream(folder / name, std::ios::binary) << std::string(bytes, 'x');
  }

  dz::testing::TempDir dir;
  std::filesystem::path folder = dir.path() / "printed";
};

// Which files a start removes, by the name's shape and by whether its process still runs.
TEST_F(PrinterLeftovers, ANewStartRemovesOnlyTheCutOffReceiptsOfEndedProcesses) {
  std::filesystem::create_directories(folder);
  const pid_t ended = dz::testing::endedProcessId();
  const dz::testing::WaitingChild writer;  // another app, still running
  const std::string e = std::to_string(ended);
  struct Case {
    std::string name;
    bool removed;
    const char* why;
  };
  const std::vector<Case> cases = {
      {partName(ended), true, "a cut-off receipt (149 KB) of an ended process"},
      {partName(ended, "12"), true, "its thirteenth"},
      {partName(::getpid(), "3"), true, "of an earlier process that had this one's id"},
      {partName(writer.pid()), false, "of a running process, which may be writing it"},
      {partName(1), false, "of the first process, always running"},
      {"receipt-3.png", false, "a whole receipt"},
      {"receipt-part-" + e + "-0", false, "not hidden"},
      {partName(ended) + ".png", false, "another ending"},
      {".receipt-part-" + e, false, "no count"},
      {".receipt-part-" + e + "-", false, "an empty count"},
      {".receipt-part-" + e + "-x", false, "a count of letters"},
      {".receipt-part-0" + e + "-0", false, "an id with a leading zero"},
      {".receipt-part-0-0", false, "id 0, no process's"},
      {".receipt-part--" + e + "-0", false, "a sign"},
      {".receipt-part-99999999999999-0", false, "an id no process can have"},
      {".receipt-part-" + e + "-01", false, "a count with a leading zero"},
  };
  for (const Case& c : cases) put(c.name, c.name == partName(ended) ? 149 * 1024 : 16);
  // A folder and a link under the names of cut-off receipts, and the file the link points to.
  std::filesystem::create_directory(folder / partName(ended, "7"));
  put("elsewhere.png");
  std::filesystem::create_symlink(folder / "elsewhere.png", folder / partName(ended, "8"));

  std::set<std::string> expectedRemoved;
  std::set<std::string> expectedKept = {partName(ended, "7"), partName(ended, "8"),
                                        "elsewhere.png"};
  for (const Case& c : cases) (c.removed ? expectedRemoved : expectedKept).insert(c.name);

  EXPECT_EQ(namesOf(removeCutOffReceipts(folder)), expectedRemoved);
  EXPECT_EQ(namesIn(folder), expectedKept);
  for (const Case& c : cases) {
    EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name << ": " << c.why;
  }
  // A second start finds nothing more to remove.
  EXPECT_TRUE(removeCutOffReceipts(folder).empty());
  EXPECT_EQ(namesIn(folder), expectedKept);
}

// A file a running app writes stays while it runs and goes at the first start after it ended;
// the numbers go on from the last whole receipt either side of it.
TEST_F(PrinterLeftovers, ACutOffReceiptGoesOnceItsAppHasEndedAndTheNumbersGoOn) {
  std::filesystem::create_directories(folder);
  put("receipt-3.png");
  std::optional<dz::testing::WaitingChild> app(std::in_place);
  const std::string leftover = partName(app->pid());
  put(leftover, 149 * 1024);

  EXPECT_TRUE(removeCutOffReceipts(folder).empty());
  EXPECT_EQ(writeJobImage(smallJob(), folder), folder / "receipt-4.png");
  EXPECT_EQ(namesIn(folder), (std::set<std::string>{leftover, "receipt-3.png", "receipt-4.png"}));

  app.reset();  // the app is killed
  EXPECT_EQ(removeCutOffReceipts(folder), std::vector<std::filesystem::path>{folder / leftover});
  EXPECT_EQ(writeJobImage(smallJob(), folder), folder / "receipt-5.png");
  EXPECT_EQ(namesIn(folder),
            (std::set<std::string>{"receipt-3.png", "receipt-4.png", "receipt-5.png"}));
}

// No folder yet: nothing to remove and nothing made.
TEST_F(PrinterLeftovers, AFolderNotMadeYetIsLeftUnmade) {
  EXPECT_TRUE(removeCutOffReceipts(folder).empty());
  EXPECT_FALSE(std::filesystem::exists(folder));
}

}  // namespace
}  // namespace dz::printing::testing::printer_leftovers
