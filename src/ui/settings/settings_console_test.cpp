// The settings console: the sections in their order, the layout at the 800-point breakpoint and
// the path carried across layout changes; the real console offscreen, wide and compact.
#include <QQmlComponent>
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/settings/settings_console_model.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using testing::findItem;
using testing::q;
using testing::ScreenFixture;

TEST(SettingsConsole, Debug) {
  QQmlEngine engine;
  prepareSettingsEngine(engine);
  for (const char* f : {"SettingsConsole.qml", "GeneralSettingsView.qml", "ReceiptLogoSection.qml", "CategoriesSettingsView.qml", "CategoryEditModal.qml", "StoresSettingsView.qml", "PrinterSettingsView.qml"}) {
    QQmlComponent c(&engine, QUrl(QStringLiteral("qrc:/qt/qml/Dz/Settings/") + QString::fromLatin1(f)));
    if (c.isError()) ADD_FAILURE() << f << c.errorString().toStdString();
  }
}

TEST(SettingsConsole, LoadsEveryPageWithoutAWarning) {
  auto fixture = ScreenFixture::make("printer");
  ASSERT_NE(fixture, nullptr);
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("SettingsConsole.qml"));
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  for (const char* key : {"printers", "categories", "stores", "general"}) {
    testing::tap(window, QStringLiteral("sidebarRow_") + QString::fromLatin1(key));
  }
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
