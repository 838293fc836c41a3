// The named screens of the settings family: the console on each section, each page on its own
// (general settings local, synced and with a logo; categories with the editor open; the
// locations; the printer page idle, with two printers found and connected). Render each wide
// (1024x768) and compact (390x844).
#include <QBuffer>
#include <QImage>
#include <QObject>
#include <QQuickItem>
#include <QQuickWindow>

#include <QCoreApplication>

#include <memory>
#include <string>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "ui/settings/categories_settings_model.h"
#include "ui/settings/receipt_logo_model.h"
#include "ui/settings/settings_console_model.h"
#include "ui/settings/settings_resources.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {

namespace {

using Arrange = std::function<void(ui::testing::ScreenFixture&, QObject*)>;

ScreenEntry settingsScreen(const char* name, const char* file, const char* fixture,
                           Arrange arrange = {}) {
  return {QString::fromLatin1(name),
          QUrl(QStringLiteral("qrc:/qt/qml/Dz/Settings/") + QString::fromLatin1(file)),
          [](QQmlEngine& engine) { ui::prepareSettingsEngine(engine); },
          QString::fromLatin1(fixture), std::move(arrange)};
}

// The printer entries that scan for, list or connect the simulated printer: a fixture without
// it (any but "printer") is refused.
ScreenEntry withPrinter(ScreenEntry entry) {
  entry.refuses = [](ui::testing::ScreenFixture& fixture) {
    return fixture.printerRadio() == nullptr || fixture.context()->printer() == nullptr
               ? QStringLiteral("it needs the simulated printer (the fixture \"printer\")")
               : QString();
  };
  return entry;
}

// Shows `section` in the console: beside the sidebar when wide, pushed when compact.
Arrange consoleOn(const char* section) {
  return [section](ui::testing::ScreenFixture&, QObject* screen) {
    auto* console = screen->findChild<ui::SettingsConsoleModel*>();
    if (console == nullptr) return;
    if (console->compact()) {
      console->push(QString::fromLatin1(section));
    } else {
      console->selectFromSidebar(QString::fromLatin1(section));
    }
  };
}

// A black-on-white logo as the receipt would print it.
void attachLogo(ui::testing::ScreenFixture& fixture) {
  QImage image(300, 120, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 30; y < 90; ++y) {
    for (int x = 40; x < 260; ++x) {
      if ((x / 20 + y / 20) % 2 == 0) image.setPixel(x, y, qRgb(0, 0, 0));
    }
  }
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  if (auto bytes = ui::receiptLogoPng(png.toStdString())) fixture.app().logoData.set(*bytes);
}

// Opens the categories page's editor on its first category once the list has rows; false when
// the screen holds no categories page.
bool openFirstCategory(ui::testing::ScreenFixture& fixture, QObject* screen) {
  auto* page = screen->findChild<ui::CategoriesSettingsModel*>();
  if (page == nullptr) return false;
  ui::testing::pumpUntil(fixture, [&] { return page->categories()->rowCount() > 0; });
  page->edit(0);
  waitForSheetToRise(fixture, screen);
  return true;
}

// True when a visible item under `root` (its item tree) is named `name`.
bool shownItemNamed(QQuickItem* root, const char* name) {
  if (!root->isVisible()) return false;
  if (root->objectName() == QLatin1String(name)) return true;
  for (QQuickItem* child : root->childItems()) {
    if (shownItemNamed(child, name)) return true;
  }
  return false;
}

// The page in local mode: the store settings row of the seed taken away.
void localMode(ui::testing::ScreenFixture& fixture) {
  fixture.app().commerceSettings.set(std::nullopt);
}

}  // namespace

void appendSettingsScreens(QList<ScreenEntry>& entries) {
  entries.append(settingsScreen("SettingsConsole", "SettingsConsole.qml", "seeded"));
  entries.append(settingsScreen("SettingsConsolePrinters", "SettingsConsole.qml", "printer",
                                consoleOn("printers")));
  entries.append(settingsScreen("SettingsConsoleCategories", "SettingsConsole.qml", "seeded",
                                consoleOn("categories")));
  entries.append(settingsScreen("SettingsConsoleStores", "SettingsConsole.qml", "seeded",
                                consoleOn("stores")));

  entries.append(settingsScreen("GeneralSettings", "GeneralSettingsView.qml", "seeded",
                                [](ui::testing::ScreenFixture& fixture, QObject*) {
                                  localMode(fixture);
                                  auto tenant = fixture.app().tenant.get();
                                  tenant.workspaceName = "بقالة الأمل";
                                  fixture.app().tenant.set(tenant);
                                }));
  entries.append(settingsScreen("GeneralSettingsLogo", "GeneralSettingsView.qml", "seeded",
                                [](ui::testing::ScreenFixture& fixture, QObject*) {
                                  localMode(fixture);
                                  attachLogo(fixture);
                                }));
  entries.append(settingsScreen("GeneralSettingsSynced", "GeneralSettingsView.qml", "seeded",
                                [](ui::testing::ScreenFixture& fixture, QObject*) {
                                  attachLogo(fixture);
                                  fixture.app().commerceSettings.set(
                                      ui::testing::syncedSettingsRow());
                                }));

  entries.append(settingsScreen("CategoriesSettings", "CategoriesSettingsView.qml", "seeded"));
  entries.append(settingsScreen("CategoryEditor", "CategoriesSettingsView.qml", "seeded",
                                [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                                  openFirstCategory(fixture, screen);
                                }));

  // The same asking whether to delete the category.
  entries.append(settingsScreen("CategoryDeleteDialog", "CategoriesSettingsView.qml", "seeded",
                                [](ui::testing::ScreenFixture& fixture, QObject* screen) {
                                  if (!openFirstCategory(fixture, screen)) return;
                                  if (auto* editor = screen->findChild<ui::CategoryEditorModel*>()) {
                                    editor->setConfirmDelete(true);
                                  }
                                  // The question's card faded in over the editor.
                                  auto* item = qobject_cast<QQuickItem*>(screen);
                                  if (item == nullptr || item->window() == nullptr) return;
                                  QQuickItem* content = item->window()->contentItem();
                                  settleWindowUntil(
                                      fixture, *item->window(),
                                      [content] { return shownItemNamed(content, "confirmCard"); },
                                      "the delete question shown at rest");
                                }));

  entries.append(settingsScreen("LocationsList", "StoresSettingsView.qml", "seeded"));
  entries.append(settingsScreen("LocationsListEmpty", "StoresSettingsView.qml", "empty"));

  // Idle, the page draws over any fixture (without a printer it waits for Bluetooth).
  entries.append(settingsScreen("PrinterSettings", "PrinterSettingsView.qml", "printer"));
  entries.append(withPrinter(settingsScreen(
      "PrinterSettingsFound", "PrinterSettingsView.qml", "printer",
      [](ui::testing::ScreenFixture& fixture, QObject*) {
        // The second printer stays alive with the manager's discovered list.
        ui::testing::showTwoPrinters(fixture);
      })));
  entries.append(withPrinter(settingsScreen("PrinterSettingsConnected", "PrinterSettingsView.qml",
                                            "printer",
                                            [](ui::testing::ScreenFixture& fixture, QObject*) {
                                              ui::testing::connectSimulatedPrinter(fixture);
                                            })));
}

}  // namespace dz::screens
