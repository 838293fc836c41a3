// The app's composition root made as main() makes it, over a temporary directory, an in-memory
// preference store and keychain: legacy preference keys moved before anything reads them, the
// store on its file, the app state started on the Qt main executor and routed to sign-in, and
// printing through the simulated printer into PNG files.
#include <QCoreApplication>
#include <QImage>
#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>

#include "app/app_composition.h"
#include "engine/db/connection_context.h"
#include "engine/db/database_location.h"
#include "platform/image_picker.h"
#include "platform/log_capture.h"
#include "platform/memory_keychain.h"
#include "platform/testing/fake_document_camera.h"
#include "printing/printer_manager.h"
#include "printing/receipt_builder.h"
#include "state/app_state.h"
#include "state/receipt_snapshot.h"
#include "testing/exit_with_failures.h"
#include "testing/failing_keychain.h"
#include "testing/file_size_limit.h"
#include "testing/temp_dir.h"
#include "testing/wait_limit.h"
#include "testing/waiting_child.h"
#include "ui/shell/order_confirmed_model.h"
#include "ui/shell/root_view_model.h"
#include "ui/testing/gui_test_main.h"

namespace dz::app {
namespace {

using namespace std::chrono_literals;

// Runs the Qt event loop (the app's main executor) until `done`, or false after the tests' wait
// limit.
bool runUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + dz::testing::waitLimit();
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

// Scans for the composition's simulated printer, connects to the first found and waits until
// it is ready.
::testing::AssertionResult pairSimulatedPrinter(printing::PrinterManager& printer) {
  printer.startScan();
  if (!runUntil([&] { return !printer.discovered().get().empty(); })) {
    return ::testing::AssertionFailure() << "no printer found";
  }
  printer.connect(printer.discovered().get().front());
  if (!runUntil([&] { return printer.state().get() == printing::PrinterState::ready; })) {
    return ::testing::AssertionFailure() << "the printer never became ready";
  }
  return ::testing::AssertionSuccess();
}

// Sets `lines` as the receipt of an order just placed and confirmed, as placing one does, so
// that the order-confirmed card shows it.
void placeReceipt(state::AppState& state, std::vector<state::ReceiptSnapshotLine> lines) {
  state::ReceiptSnapshot receipt;
  receipt.shopName = "بقالة النور";
  receipt.dateText = "2025-06-14";
  receipt.currency = "₪";
  for (const auto& line : lines) receipt.subtotal += line.lineTotal;
  receipt.total = receipt.subtotal;
  receipt.lines = std::move(lines);
  state.lastConfirmedReceipt.set(receipt);
  state.lastPlacedOrderId.set("o1");
  state.lastPlacedShopId.set("shop");
  state.lastPlacedStatus.set(model::OrderStatus::confirmed);
}

std::vector<std::string> toastTexts(const state::AppState& state) {
  std::vector<std::string> texts;
  for (const auto& toast : state.toasts.get()) texts.push_back(toast.msg);
  return texts;
}

class AppEntry : public ::testing::Test {
 protected:
  AppCompositionOptions options() {
    AppCompositionOptions options;
    options.preferences = preferences;
    options.paths = platform::AppPaths(dir.path());
    options.keychain = std::make_shared<platform::MemoryKeychain>();
    return options;
  }

  dz::testing::TempDir dir;
  std::shared_ptr<platform::MemoryPreferences> preferences =
      std::make_shared<platform::MemoryPreferences>();
};

TEST_F(AppEntry, MovesLegacyKeysFirstStartsTheStateOnItsFileAndRoutesToSignIn) {
  // A tab kept under the old prefix is read by the state as if stored under the new one.
  preferences->set("derera.active", "cus-7");
  AppComposition composition(options());
  auto& state = composition.context()->app();
  EXPECT_EQ(preferences->getString("dazoruCommerce.active"), "cus-7");
  EXPECT_FALSE(preferences->contains("derera.active"));
  EXPECT_EQ(state.activeTab.get(), "cus-7");

  ui::RootViewModel root;
  root.setContext(composition.context());
  ASSERT_TRUE(runUntil([&] { return state.isStoreReady.get(); }));
  EXPECT_EQ(root.route(), QStringLiteral("login"));
  EXPECT_TRUE(std::filesystem::exists(engine::databaseDirectory(platform::AppPaths(dir.path())) /
                                      "dazoru-commerce.sqlite"));
  EXPECT_NE(composition.context()->printer(), nullptr);
}

TEST_F(AppEntry, ShutsDownCleanlyWhileASyncRuns) {
  platform::LogCapture stateLog("AppState");
  std::weak_ptr<state::AppState> app;
  std::weak_ptr<store::CommerceStore> store;
  {
    AppComposition composition(options());
    auto& state = composition.context()->app();
    app = composition.context()->appPtr();
    store = state.store;
    ASSERT_TRUE(runUntil([&] { return state.isStoreReady.get(); }));
    state.manualSync();
    ASSERT_TRUE(state.manualSyncTask.has_value());
    ASSERT_TRUE(state.catalogSyncTask.has_value());
  }
  // Every task of the state ended before the database closed: nothing holds the state or the
  // store any more, and no task met the closed database.
  EXPECT_TRUE(app.expired());
  EXPECT_TRUE(store.expired());
  for (const auto& message : stateLog.messages()) {
    EXPECT_EQ(message.find("failed"), std::string::npos) << message;
  }
}

// The CPU time the calling thread has used so far.
std::chrono::nanoseconds threadCpuTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Quitting while a long read still holds a connection (a start-up loading a large history, say):
// the GUI thread sleeps until the tasks have ended instead of spinning, and the quit returns
// soon after the read ends.
TEST_F(AppEntry, QuittingWaitsForTheTasksAsleepAndReturnsOnceTheyEnd) {
  auto composition = std::make_unique<AppComposition>(options());
  auto& state = composition->context()->app();
  ASSERT_TRUE(runUntil([&] { return state.isStoreReady.get(); }));
  constexpr auto kRead = 1500ms;
  std::atomic<bool> reading{false};
  auto read = [&reading, kRead](engine::ConnectionContext&) {
    reading = true;
    std::this_thread::sleep_for(kRead);
    return 0;
  };
  boost::asio::co_spawn(composition->mainContext().get_executor(),
                        state.store->db()->readLock(std::move(read)), boost::asio::detached);
  ASSERT_TRUE(runUntil([&] { return reading.load(); }));

  const auto wallStart = std::chrono::steady_clock::now();
  const auto cpuStart = threadCpuTime();
  composition.reset();
  const auto wall = std::chrono::steady_clock::now() - wallStart;
  const auto cpu = threadCpuTime() - cpuStart;
  EXPECT_GT(wall, kRead - 200ms) << "the quit did not wait for the read";
  // The quit gives the tasks five seconds at most: ending before that, it ended with the read
  // (the rest of the way a loaded machine may stretch).
  EXPECT_LT(wall, 5s) << "the quit ran into its own deadline";
  // A spinning thread would use most of the read's time; a sanitizer build's own work takes
  // several times the processor a plain one does.
  EXPECT_LT(cpu, 300ms * dz::testing::buildTimeoutScale()) << "the GUI thread spun while it waited";
}

TEST_F(AppEntry, ASecretStoreThatDoesNotAnswerIsFoundBeforeSignIn) {
  platform::MemoryKeychain working;
  EXPECT_EQ(probeKeychain(working), std::nullopt);
  dz::testing::FailingKeychain failing;
  failing.failAll = true;
  failing.status = platform::keychain_status::notAvailable;
  const auto problem = probeKeychain(failing);
  ASSERT_TRUE(problem.has_value());
  EXPECT_FALSE(problem->empty());
}

TEST_F(AppEntry, TheSimulatedPrinterIsFoundPairedAndWritesEachJobAsAPicture) {
  auto opts = options();
  opts.simulatedPrinterOutput = dir.path() / "printed";
  AppComposition composition(std::move(opts));
  printing::PrinterManager& printer = *composition.context()->printer();
  ASSERT_TRUE(runUntil([&] { return printer.state().get() == printing::PrinterState::disconnected; }));
  printer.startScan();
  ASSERT_TRUE(runUntil([&] { return !printer.discovered().get().empty(); }));
  EXPECT_EQ(printer.discovered().get().front().name, "MTP-II Simulated");
  printer.connect(printer.discovered().get().front());
  ASSERT_TRUE(runUntil([&] { return printer.state().get() == printing::PrinterState::ready; }));

  std::optional<bool> printed;
  printer.print(printing::makeTestReceipt(composition.context()->app().tenant.get(), {}),
                [&](bool ok) { printed = ok; });
  ASSERT_TRUE(runUntil([&] { return printed.has_value(); }));
  EXPECT_TRUE(*printed);
  const auto file = dir.path() / "printed" / "receipt-1.png";
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(file); }));
  const QImage image(QString::fromStdString(file.string()));
  EXPECT_EQ(image.width(), printing::kReceiptWidthDots);
  EXPECT_GT(image.height(), 200);
  if (const char* keep = std::getenv("DZ_KEEP_PRINTED")) image.save(QString::fromLatin1(keep));
}

using PrintWriteFails = AppEntry;

// The simulated printer of `make run` set to write its receipts where nothing can be written (the
// folder's path runs through a regular file, which stops root too). The rep prints the confirmed
// order's receipt from its card: the print fails as a real printer's failed print does (the
// toast "تعذّرت الطباعة", the printer's error, the card ready for another try), nothing is
// reported as printed, and no file appears. Once the folder can be made, the next print is
// written and succeeds.
TEST_F(PrintWriteFails, TheRepIsToldThePrintFailedAndNothingIsReportedAsPrinted) {
  const auto blocker = dir.path() / "blocker";
  std::ofstream(blocker) << "a file, not a folder";
  auto opts = options();
  opts.simulatedPrinterOutput = blocker / "printed";
  platform::LogCapture log("App");
  AppComposition composition(std::move(opts));
  auto& state = composition.context()->app();
  printing::PrinterManager& printer = *composition.context()->printer();
  ASSERT_TRUE(runUntil([&] { return printer.state().get() == printing::PrinterState::disconnected; }));
  ASSERT_TRUE(pairSimulatedPrinter(printer));

  ui::OrderConfirmedModel card;
  card.setContext(composition.context());
  placeReceipt(state, {{.name = "زيت", .unitPrice = 10, .qty = 3, .lineTotal = 30}});
  ASSERT_TRUE(card.presented());
  ASSERT_TRUE(card.printEnabled());
  card.printReceipt();
  ASSERT_TRUE(runUntil([&] { return !toastTexts(state).empty(); }));
  EXPECT_EQ(toastTexts(state), std::vector<std::string>{"تعذّرت الطباعة"});
  EXPECT_EQ(printer.lastError().get(), std::optional<std::string>("تعذّرت الطباعة"));
  EXPECT_EQ(printer.state().get(), printing::PrinterState::ready);
  EXPECT_TRUE(card.printEnabled());
  EXPECT_FALSE(std::filesystem::exists(blocker / "printed"));
  const std::vector<std::string> lines = log.messages();
  for (const auto& line : lines) EXPECT_FALSE(line.starts_with("printed ")) << line;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("could not write a receipt") != std::string::npos;
  }));

  std::filesystem::remove(blocker);
  std::optional<bool> printed;
  printer.print(printing::receiptDataFromSnapshot(*state.lastConfirmedReceipt.get()), [&](bool ok) { printed = ok; });
  ASSERT_TRUE(runUntil([&] { return printed.has_value(); }));
  EXPECT_TRUE(*printed);
  EXPECT_EQ(printer.lastError().get(), std::nullopt);
  const auto file = blocker / "printed" / "receipt-1.png";
  EXPECT_TRUE(std::filesystem::exists(file));
  ASSERT_FALSE(log.messages().empty());
  EXPECT_EQ(log.messages().back(), "printed " + file.string());
}

// The folder of the simulated printer of `make run` fills up part-way through the receipt the rep
// prints from the confirmed order's card (a file size limit stands in for the full disk, in a
// process of its own, as the limit is the whole process's). The rep is told the print failed as
// any failed print is, nothing is reported as printed, and no part of the receipt is left in the
// folder; once there is room, the same receipt prints whole and takes the number after the last
// receipt there, passed over what a run that crashed while writing one left.
void repPrintsWhileTheDiskFills() {
  constexpr std::uintmax_t kRoomLeft = 4096;
  const dz::testing::TempDir dir;
  const auto folder = dir.path() / "printed";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "receipt-4.png") << "an earlier run's receipt";
  std::ofstream(folder / ".receipt-part-1-0") << "half a receipt";
  const auto folderNames = [&] {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = folderNames();

  AppCompositionOptions options;
  options.preferences = std::make_shared<platform::MemoryPreferences>();
  options.paths = platform::AppPaths(dir.path());
  options.keychain = std::make_shared<platform::MemoryKeychain>();
  options.simulatedPrinterOutput = folder;
  platform::LogCapture log("App");
  AppComposition composition(std::move(options));
  auto& state = composition.context()->app();
  printing::PrinterManager& printer = *composition.context()->printer();
  ASSERT_TRUE(runUntil([&] { return printer.state().get() == printing::PrinterState::disconnected; }));
  ASSERT_TRUE(pairSimulatedPrinter(printer));
  ASSERT_TRUE(runUntil([&] { return state.isStoreReady.get(); }));

  ui::OrderConfirmedModel card;
  card.setContext(composition.context());
  placeReceipt(state, {{.name = "زيت", .unitPrice = 10, .qty = 3, .lineTotal = 30},
                       {.name = "أرز", .unitPrice = 25, .qty = 2, .lineTotal = 50}});
  ASSERT_TRUE(card.presented());
  ASSERT_TRUE(card.printEnabled());
  bool toldTheRep = false;
  {
    const dz::testing::FileSizeLimit diskFull(kRoomLeft);
    card.printReceipt();
    toldTheRep = runUntil([&] { return !toastTexts(state).empty(); });
  }
  ASSERT_TRUE(toldTheRep);
  EXPECT_EQ(toastTexts(state), std::vector<std::string>{"تعذّرت الطباعة"});
  EXPECT_EQ(printer.lastError().get(), std::optional<std::string>("تعذّرت الطباعة"));
  EXPECT_EQ(printer.state().get(), printing::PrinterState::ready);
  EXPECT_TRUE(card.printEnabled());
  EXPECT_EQ(folderNames(), before);
  const std::vector<std::string> lines = log.messages();
  for (const auto& line : lines) EXPECT_FALSE(line.starts_with("printed ")) << line;
  EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
    return line.find("could not write a receipt") != std::string::npos;
  }));

  std::optional<bool> printed;
  printer.print(printing::receiptDataFromSnapshot(*state.lastConfirmedReceipt.get()), [&](bool ok) { printed = ok; });
  ASSERT_TRUE(runUntil([&] { return printed.has_value(); }));
  EXPECT_TRUE(*printed);
  EXPECT_EQ(printer.lastError().get(), std::nullopt);
  const auto file = folder / "receipt-5.png";
  ASSERT_FALSE(log.messages().empty());
  EXPECT_EQ(log.messages().back(), "printed " + file.string());
  EXPECT_EQ(folderNames(), (std::vector<std::string>{before[0], before[1], "receipt-5.png"}));
  // The receipt whole is larger than the room there was: the failed write was cut part-way.
  EXPECT_GT(std::filesystem::file_size(file), kRoomLeft);
  EXPECT_EQ(QImage(QString::fromStdString(file.string())).width(), printing::kReceiptWidthDots);
}

TEST(PrintCutShort, TheRepIsToldThePrintFailedAndNoPartOfTheReceiptIsLeft) {
  EXPECT_EXIT(dz::testing::exitWithFailures(repPrintsWhileTheDiskFills),
              ::testing::ExitedWithCode(0), "");
}

using PrinterLeftovers = AppEntry;

// `make run` starts again over the folder of an app that was killed while it wrote a receipt,
// while another app still writes one there: the killed app's part file is gone once the app has
// started, the running app's stays, and the rep's next receipt takes the number after the last
// whole receipt.
TEST_F(PrinterLeftovers, ACutOffReceiptIsGoneAfterTheNextStartAndTheNumbersGoOn) {
  const auto folder = dir.path() / "printed";
  std::filesystem::create_directories(folder);
  const std::string killed = ".receipt-part-" + std::to_string(dz::testing::endedProcessId()) + "-0";
  const dz::testing::WaitingChild running;
  const std::string writing = ".receipt-part-" + std::to_string(running.pid()) + "-0";
  std::ofstream(folder / "receipt-4.png") << "an earlier run's receipt";
  std::ofstream(folder / killed) << std::string(149 * 1024, 'x');
  std::ofstream(folder / writing) << "a receipt on its way";

  auto opts = options();
  opts.simulatedPrinterOutput = folder;
  platform::LogCapture log("App");
  AppComposition composition(std::move(opts));
  EXPECT_FALSE(std::filesystem::exists(folder / killed));
  EXPECT_TRUE(std::filesystem::exists(folder / writing));
  const std::vector<std::string> lines = log.messages();
  EXPECT_NE(std::find(lines.begin(), lines.end(),
                      "removed a cut-off receipt's leftover " + (folder / killed).string()),
            lines.end());

  auto& state = composition.context()->app();
  printing::PrinterManager& printer = *composition.context()->printer();
  ASSERT_TRUE(runUntil([&] { return printer.state().get() == printing::PrinterState::disconnected; }));
  ASSERT_TRUE(pairSimulatedPrinter(printer));
  ui::OrderConfirmedModel card;
  card.setContext(composition.context());
  placeReceipt(state, {{.name = "زيت", .unitPrice = 10, .qty = 3, .lineTotal = 30}});
  ASSERT_TRUE(card.printEnabled());
  card.printReceipt();
  const auto file = folder / "receipt-5.png";
  ASSERT_TRUE(runUntil([&] { return std::filesystem::exists(file); }));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{writing, "receipt-4.png", "receipt-5.png"}));
}

// The platform's camera, picture picker and document camera reach the screens through the
// context only when given; without them the screens use the device's (or their file dialogs).
TEST_F(AppEntry, TheCameraPicturePickerAndDocumentCameraReachTheContextOnlyWhenGiven) {
  {
    AppComposition composition(options());
    EXPECT_EQ(composition.context()->camera(), nullptr);
    EXPECT_EQ(composition.context()->imagePicker(), nullptr);
    EXPECT_EQ(composition.context()->documentCamera(), nullptr);
    ASSERT_TRUE(runUntil([&] { return composition.context()->app().isStoreReady.get(); }));
  }
  auto opts = options();
  auto camera = std::make_shared<QObject>();
  auto picker = std::make_shared<platform::FakeImagePicker>();
  auto scanner = std::make_shared<platform::testing::FakeDocumentCamera>();
  opts.camera = camera;
  opts.imagePicker = picker;
  opts.documentCamera = scanner;
  AppComposition composition(std::move(opts));
  EXPECT_EQ(composition.context()->camera(), camera.get());
  EXPECT_EQ(composition.context()->property("camera").value<QObject*>(), camera.get());
  EXPECT_EQ(composition.context()->imagePicker(), picker);
  EXPECT_EQ(composition.context()->documentCamera(), scanner.get());
  ASSERT_TRUE(runUntil([&] { return composition.context()->app().isStoreReady.get(); }));
}

}  // namespace
}  // namespace dz::app
