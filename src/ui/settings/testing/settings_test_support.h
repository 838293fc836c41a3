#pragma once
// For the settings screens' tests and dz-screens: a settings QML file in an offscreen window,
// a synced store-settings row, and the simulated printer of the "printer" fixture brought into
// a state (two printers found, one connected). Test-only; GUI thread only.
#include <QQmlEngine>
#include <QQuickItem>
#include <QRectF>
#include <QSize>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <memory>
#include <source_location>
#include <utility>

#include "platform/ble.h"
#include "printing/printer_manager.h"
#include "printing/testing/fake_ble.h"
#include "printing/testing/simulated_printer_radio.h"
#include "store/synced_rows.h"
#include "ui/settings/settings_resources.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui::testing {

// The settings QML file `file` of Dz.Settings over `context`, pumping `pump` while it waits.
inline ScreenWindow settingsWindow(AppContext* context, std::function<void()> pump,
                                   const QString& file, QSize size = {1024, 768}) {
  ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Settings/") + file);
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(context)}};
  options.size = size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareSettingsEngine(engine); };
  options.pump = std::move(pump);
  return ScreenWindow(std::move(options));
}

// Waits until the item named `objectName` is visible and lies wholly inside the window (a sheet
// or cover has finished coming in); a test failure after the time-out.
inline bool waitOnScreen(ScreenWindow& window, const QString& objectName) {
  return window.waitFor([&] {
    QQuickItem* item = window.find(objectName, false);
    if (item == nullptr || !item->isVisible()) return false;
    const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    return QRectF(QPointF(0, 0), window.window().size()).contains(rect);
  });
}

// A synced store-settings row as the platform sends it.
inline store::SyncedSettings syncedSettingsRow() {
  store::SyncedSettings row;
  row.id = "settings-1";
  row.companyName = "متجر النور";
  row.defaultCurrency = "ILS";
  row.defaultLocale = "ar_PS";
  row.timezone = "Asia/Hebron";
  row.showReceiptName = true;
  row.showReceiptLogo = false;
  return row;
}

// Pumps the fixture, giving the store's threads real time, until `done` (a test failure at the
// calling line after the tests' wait limit); whether it came true.
inline bool pumpUntil(ScreenFixture& fixture, const std::function<bool()>& done,
                      std::source_location where = std::source_location::current()) {
  return fixture.harness().waitUntil(done, std::string_view(), where);
}

// The "printer" fixture's manager with Bluetooth on and a scan that found the simulated printer
// and `second` (another printer, weaker); the second peripheral lives while the caller keeps it.
inline std::shared_ptr<printing::testing::FakeBlePeripheral> showTwoPrinters(
    ScreenFixture& fixture) {
  auto& printer = *fixture.context()->printer();
  pumpUntil(fixture, [&] { return printer.state().get() == printing::PrinterState::disconnected; });
  printer.startScan();
  auto& radio = fixture.printerRadio()->radio();
  auto second = std::make_shared<printing::testing::FakeBlePeripheral>(
      fixture.harness().main().executor(), platform::bleUuid16(0xBEEF), std::string("RPP02N"));
  radio.advertise(second, platform::BleAdvertisement{std::string("RPP02N")}, -71);
  pumpUntil(fixture, [&] { return printer.discovered().get().size() == 2; });
  return second;
}

// The "printer" fixture's manager connected to the simulated printer.
inline void connectSimulatedPrinter(ScreenFixture& fixture) {
  auto& printer = *fixture.context()->printer();
  pumpUntil(fixture, [&] { return printer.state().get() == printing::PrinterState::disconnected; });
  printer.startScan();
  pumpUntil(fixture, [&] { return !printer.discovered().get().empty(); });
  printer.connect(printer.discovered().get().front());
  pumpUntil(fixture, [&] { return printer.state().get() == printing::PrinterState::ready; });
}

}  // namespace dz::ui::testing
