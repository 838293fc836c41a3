// The printer page: what each printer state shows and offers, the printers found strongest
// first with their signal figure, the scan stopped when the page goes, and the real page driven
// offscreen against the simulated printer: search, pair, test page, unpair.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ble.h"
#include "printing/printer_manager.h"
#include "printing/receipt_builder.h"
#include "printing/testing/simulated_printer_radio.h"
#include "printing/thermal_render.h"
#include "state/app_state.h"
#include "ui/kit/theme.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/settings/printer_settings_model.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using printing::PrinterState;
using testing::pumpUntil;
using testing::q;
using testing::ScreenFixture;

TEST(PrinterSettings, EachStateHasItsTextColourAndSection) {
  namespace pal = model::palette;
  struct Case {
    PrinterState state;
    const char* text;
    QColor color;
    std::string section;
    const char* hint;
    bool spinner;
  };
  const QColor ink3 = toQColor(pal::neutral50()), warn = toQColor(pal::amber72()),
               danger = toQColor(pal::red55()), info = toQColor(pal::blue55()),
               ok = toQColor(pal::green50());
  // One row for each state that printerStateView() handles. Two patterns hold across the table: a
  // hint text goes only with the "hint" section, and the spinner runs only in the three busy
  // states, scanning, connecting and printing.
  const Case cases[] = {
      {PrinterState::unknown, "…", ink3, "hint", "جارٍ تهيئة البلوتوث…", false},
      {PrinterState::poweredOff, "البلوتوث متوقف", warn, "hint",
       "شغّل البلوتوث من مركز التحكم لاستخدام الطابعة.", false},
      {PrinterState::unauthorized, "صلاحية البلوتوث مرفوضة", danger, "hint",
       "اسمح للتطبيق باستخدام البلوتوث من إعدادات النظام.", false},
      {PrinterState::unsupported, "غير مدعوم", danger, "hint",
       "هذا الجهاز لا يدعم البلوتوث منخفض الطاقة (BLE).", false},
      {PrinterState::disconnected, "غير متصلة", ink3, "search", "", false},
      {PrinterState::scanning, "جارٍ البحث…", info, "search", "", true},
      {PrinterState::connecting, "جارٍ الاتصال…", info, "search", "", true},
      {PrinterState::ready, "متصلة", ok, "connected", "", false},
      {PrinterState::printing, "جارٍ الطباعة…", ok, "connected", "", true},
  };
  for (const Case& c : cases) {
    const PrinterStateView view = printerStateView(c.state);
    // The checks are the same lines for every case, so the trace adds the state's name to a
    // failure.
    SCOPED_TRACE(printing::toString(c.state));
    EXPECT_STREQ(view.statusText, c.text);
    EXPECT_EQ(view.statusColor, c.color);
    EXPECT_EQ(view.section, c.section);
    EXPECT_STREQ(view.hint, c.hint);
    EXPECT_EQ(view.spinner, c.spinner);
  }
  EXPECT_STREQ(printerListPlaceholder(PrinterState::scanning), "جارٍ البحث عن الأجهزة القريبة…");
  // Only scanning changes the placeholder; connecting shares the "search" section but keeps the
  // idle text.
  EXPECT_STREQ(printerListPlaceholder(PrinterState::connecting), "اضغط بحث للعثور على الطابعة.");
  // The signal is a whole number and shows no decimal places, whether the tenant's currency uses 2
  // or 0.
  EXPECT_EQ(rssiText(-67, 2), "-67");
  EXPECT_EQ(rssiText(-52, 0), "-52");
}

// The "printer" fixture's page model, its manager and its radio.
struct PrinterPage {
  PrinterPage() : fixture(ScreenFixture::make("printer")) {
    model = std::make_unique<PrinterSettingsModel>();
    model->setContext(fixture->context());
  }
  printing::PrinterManager& manager() { return *fixture->context()->printer(); }
  // Pumps the fixture until the manager publishes the state and tells whether it did; the tests
  // assert the result, so a state that is not reached ends the test there.
  bool reach(PrinterState state) {
    return pumpUntil(*fixture, [&] { return manager().state().get() == state; });
  }
  // The order of the fields matters: the fixture is declared first and destroyed last, because the
  // model's destructor still calls the fixture's manager. The model sits in its own pointer so
  // that a test can destroy it early, as leaving the page does.
  std::unique_ptr<ScreenFixture> fixture;
  std::unique_ptr<PrinterSettingsModel> model;
};

TEST(PrinterSettings, ControlsFollowTheManagerThroughEveryState) {
  PrinterPage page;
  auto& m = *page.model;
  ASSERT_TRUE(page.reach(PrinterState::disconnected));
  // No printer is connected yet, so the page shows the general name instead of a device's.
  EXPECT_EQ(m.printerName(), q("الطابعة الحرارية"));
  EXPECT_EQ(m.section(), "search");
  EXPECT_FALSE(m.scanning());
  EXPECT_FALSE(m.hasPrinters());
  EXPECT_EQ(m.listPlaceholder(), q("اضغط بحث للعثور على الطابعة."));

  // Two printers found: the stronger first, whatever the order they were seen in.
  auto second = testing::showTwoPrinters(*page.fixture);
  EXPECT_EQ(m.state(), "scanning");
  EXPECT_TRUE(m.scanning());
  ASSERT_EQ(m.printers()->rowCount(), 2);
  // Reads a cell through data() with its role, the same way a QML view does.
  const auto row = [&](int i, int role) {
    return m.printers()->data(m.printers()->index(i), role).toString();
  };
  EXPECT_EQ(row(0, PrinterListModel::NameRole), "MTP-II Simulated");
  // Signal strengths are negative and the one nearer zero is stronger, so -52 comes before -71.
  EXPECT_EQ(row(0, PrinterListModel::RssiRole), "-52");
  EXPECT_EQ(row(1, PrinterListModel::NameRole), "RPP02N");
  EXPECT_EQ(row(1, PrinterListModel::RssiRole), "-71");
  EXPECT_TRUE(m.rowsEnabled());

  // Connecting: the rows stay, but cannot be used.
  m.connectTo(0);
  // Checked without pumping: connectTo() itself has to move the state, so that the rows are
  // disabled before a second tap can arrive.
  EXPECT_EQ(m.state(), "connecting");
  EXPECT_FALSE(m.rowsEnabled());
  EXPECT_TRUE(m.spinner());
  // Connecting ends the scan, yet both printers must still be listed.
  EXPECT_EQ(m.printers()->rowCount(), 2);
  ASSERT_TRUE(page.reach(PrinterState::ready));
  EXPECT_EQ(m.section(), "connected");
  EXPECT_EQ(m.printerName(), "MTP-II Simulated");
  EXPECT_TRUE(m.testEnabled());
  EXPECT_EQ(m.testHint(), q("طباعة صفحة اختبار للتأكد من اتصال الطابعة"));

  m.printTestPage();
  // Printing is also entered within the call, which disables the button at once; the page is ready
  // again only after the job, and without an error.
  EXPECT_EQ(m.state(), "printing");
  EXPECT_FALSE(m.testEnabled());
  EXPECT_EQ(m.testHint(), q("جارٍ الطباعة"));
  ASSERT_TRUE(page.reach(PrinterState::ready));
  EXPECT_EQ(m.errorText(), "");

  // The radio's own states show their hints.
  auto& radio = page.fixture->printerRadio()->radio();
  // Each radio state is set on the simulated radio and has to travel through the manager to the
  // page, replacing the "connected" section although a printer was in use.
  for (const auto& [central, text] :
       {std::pair{platform::BleCentralState::poweredOff, "البلوتوث متوقف"},
        std::pair{platform::BleCentralState::unauthorized, "صلاحية البلوتوث مرفوضة"},
        std::pair{platform::BleCentralState::unsupported, "غير مدعوم"}}) {
    radio.setState(central);
    page.fixture->pump();
    EXPECT_EQ(m.statusText(), q(text));
    EXPECT_EQ(m.section(), "hint");
  }
}

TEST(PrinterSettings, LeavingThePageStopsTheScan) {
  PrinterPage page;
  ASSERT_TRUE(page.reach(PrinterState::disconnected));
  page.model->startScan();
  ASSERT_TRUE(page.reach(PrinterState::scanning));
  // Destroying the model stands for leaving the page. Nothing is pumped afterwards, so the
  // destructor itself has to stop the scan.
  page.model.reset();
  EXPECT_EQ(page.manager().state().get(), PrinterState::disconnected);
  // The radio is checked as well as the manager, since a published state of disconnected alone
  // would not prove that scanning ended.
  EXPECT_FALSE(page.fixture->printerRadio()->radio().scanning());
}

// The page itself, against the simulated printer, as a rep uses it.
TEST(PrinterSettings, SearchPairPrintTheTestPageAndUnpairOnTheRealPage) {
  auto fixture = ScreenFixture::make("printer");
  auto& manager = *fixture->context()->printer();
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("PrinterSettingsView.qml"), {390, 844});
  ASSERT_TRUE(window.loaded());
  // The search button shows only in the "search" section, so waiting for it also waits for the
  // manager to leave its starting state.
  ASSERT_TRUE(window.waitFor([&] { return window.find("printerSearch", false)->isVisible(); }));
  EXPECT_EQ(window.find("printerStatus", false)->property("text").toString(), q("غير متصلة"));

  window.click("printerSearch");
  // The row's item exists only once a printer has been found, so find() may return null at first
  // and is tested before visibility.
  ASSERT_TRUE(window.waitFor([&] {
    auto* row = window.find("printerRow_0", false);
    return row != nullptr && row->isVisible();
  }));
  EXPECT_TRUE(window.find("printerStopSearch", false)->isVisible());
  EXPECT_EQ(window.find("printerStatus", false)->property("text").toString(), q("جارٍ البحث…"));

  window.click("printerRow_0");
  // The manager's state is awaited first and the page's button after it, because the page follows
  // the manager and may lag behind.
  ASSERT_TRUE(window.waitFor([&] { return manager.state().get() == PrinterState::ready; }));
  ASSERT_TRUE(window.waitFor([&] { return window.find("printerTestPage", false)->isVisible(); }));
  EXPECT_EQ(window.find("printerName", false)->property("text").toString(), "MTP-II Simulated");
  EXPECT_EQ(window.find("printerStatus", false)->property("text").toString(), q("متصلة"));

  window.click("printerTestPage");
  auto& simulated = fixture->printerRadio()->printer();
  ASSERT_TRUE(window.waitFor([&] { return simulated.jobs().size() == 1; }));
  // The job is read only after the manager is ready again, when printing has ended.
  ASSERT_TRUE(window.waitFor([&] { return manager.state().get() == PrinterState::ready; }));
  // The expected raster is built from the same tenant settings with an empty logo, which is what
  // printTestPage() passes when the app state holds no logo.
  const auto expected = printing::renderReceiptBitmap(
      printing::makeTestReceipt(fixture->app().tenant.get(), {}), printing::kReceiptWidthDots);
  // Rendering returns an optional that is dereferenced below, so an empty result must end the test
  // here.
  ASSERT_TRUE(expected.has_value());
  const auto job = simulated.jobs().front();
  EXPECT_EQ(job.status, printing::EscPosDecodeResult::Status::complete);
  EXPECT_EQ(job.bitmap.height, expected->height);
  EXPECT_EQ(job.bitmap.bytesPerRow, expected->bytesPerRow);
  // The bytes are compared inside EXPECT_TRUE so that a mismatch prints the short message instead
  // of the whole raster; height and row width are checked separately and do print their numbers.
  EXPECT_TRUE(job.bitmap.data == expected->data) << "the job is the test receipt's raster";

  window.click("printerUnpair");
  ASSERT_TRUE(window.waitFor([&] { return manager.state().get() == PrinterState::disconnected; }));
  ASSERT_TRUE(window.waitFor([&] { return window.find("printerSearch", false)->isVisible(); }));
  // Unpairing has to remove the saved printer from the preferences, not just drop the connection.
  EXPECT_FALSE(fixture->harness().preferences().contains(printing::kSavedPrinterKey));
  EXPECT_EQ(window.find("printerName", false)->property("text").toString(), q("الطابعة الحرارية"));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
