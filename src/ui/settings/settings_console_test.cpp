// The settings console: the sections in their order, the layout at the 800-point breakpoint and
// the path carried across layout changes; the real console offscreen, wide and compact.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/settings/settings_console_model.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using testing::q;
using testing::ScreenFixture;

TEST(SettingsConsole, FourSectionsInOrderAndTheBreakpointAt800) {
  SettingsConsoleModel console;
  const QVariantList sections = console.sections();
  ASSERT_EQ(sections.size(), 4);
  const char* expected[][3] = {{"general", "عام", "cog"},
                               {"printers", "الطابعة", "printer"},
                               {"categories", "التصنيفات", "tag"},
                               {"stores", "المتاجر", "store"}};
  for (int i = 0; i < 4; ++i) {
    const QVariantMap section = sections[i].toMap();
    EXPECT_EQ(section["key"].toString(), expected[i][0]);
    EXPECT_EQ(section["title"].toString(), q(expected[i][1]));
    EXPECT_EQ(section["icon"].toString(), expected[i][2]);
  }
  EXPECT_TRUE(isCompactConsole(799));
  EXPECT_TRUE(isCompactConsole(799.9));
  EXPECT_FALSE(isCompactConsole(800));
  EXPECT_EQ(console.selected(), "general");
  EXPECT_EQ(console.pushed(), "");
  EXPECT_EQ(console.title(), q("الإعدادات"));
}

TEST(SettingsConsole, LayoutChangesCarryTheSelectedPageAcross) {
  struct Step {
    const char* action;  // "width", "sidebar", "push", "back"
    double width;
    const char* key;
    bool compact;
    const char* selected;
    const char* pushed;
  };
  const Step steps[] = {
      // A compact first layout pushes nothing.
      {"width", 390, "", true, "general", ""},
      {"push", 0, "printers", true, "printers", "printers"},
      {"back", 0, "", true, "printers", ""},
      // Widening pops (nothing pushed here); the sidebar shows the last section.
      {"width", 800, "", false, "printers", ""},
      {"sidebar", 0, "categories", false, "categories", ""},
      // Narrowing pushes the selected page; widening again pops it, selection kept.
      {"width", 799, "", true, "categories", "categories"},
      {"width", 1024, "", false, "categories", ""},
      // A width change within one layout moves nothing.
      {"width", 900, "", false, "categories", ""},
  };
  SettingsConsoleModel console;
  for (const Step& step : steps) {
    const std::string action = step.action;
    if (action == "width") console.setAvailableWidth(step.width);
    if (action == "sidebar") console.selectFromSidebar(QString::fromLatin1(step.key));
    if (action == "push") console.push(QString::fromLatin1(step.key));
    if (action == "back") console.back();
    SCOPED_TRACE(action + " " + std::to_string(step.width) + " " + step.key);
    EXPECT_EQ(console.compact(), step.compact);
    EXPECT_EQ(console.selected(), step.selected);
    EXPECT_EQ(console.pushed(), step.pushed);
  }
  EXPECT_EQ(console.title(), q("الإعدادات"));

  // A wide first layout pushes nothing either.
  SettingsConsoleModel wide;
  wide.setAvailableWidth(1024);
  EXPECT_FALSE(wide.compact());
  EXPECT_EQ(wide.pushed(), "");
}

TEST(SettingsConsole, WideShowsTheSidebarAndCompactPushesThePage) {
  auto fixture = ScreenFixture::make("printer");
  ASSERT_NE(fixture, nullptr);
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("SettingsConsole.qml"), {800, 700});
  ASSERT_TRUE(window.loaded());
  // 800 wide: the sidebar, 280 wide, beside the general page.
  EXPECT_TRUE(window.find("settingsSidebar", false)->isVisible());
  EXPECT_EQ(window.find("settingsSidebar", false)->width(), 280);
  EXPECT_FALSE(window.find("settingsSectionList", false)->isVisible());
  EXPECT_TRUE(window.find("generalSettingsView", false)->isVisible());
  EXPECT_TRUE(window.find("sidebarRow_general", false)->property("selected").toBool());

  window.click("sidebarRow_categories");
  ASSERT_TRUE(window.waitFor([&] { return window.find("categoriesSettingsView", false) != nullptr; }));
  EXPECT_EQ(window.textOf("settingsTitle"), q("الإعدادات"));

  // 799: the pushed categories page under its own title; back to the list of sections.
  window.resize({799, 700});
  window.pump();
  EXPECT_FALSE(window.find("settingsSidebar", false)->isVisible());
  EXPECT_TRUE(window.find("categoriesSettingsView", false)->isVisible());
  EXPECT_EQ(window.textOf("settingsTitle"), q("التصنيفات"));
  window.click("settingsBack");
  EXPECT_TRUE(window.find("settingsSectionList", false)->isVisible());
  EXPECT_EQ(window.textOf("settingsTitle"), q("الإعدادات"));

  // A row pushes its page; leaving the printer page stops its scan.
  window.click("sectionRow_printers");
  ASSERT_TRUE(window.waitFor([&] {
    auto* view = window.find("printerSettingsView", false);
    return view != nullptr && view->isVisible();
  }));
  EXPECT_EQ(window.textOf("settingsTitle"), q("الطابعة"));
  auto& printer = *fixture->context()->printer();
  window.click("printerSearch");
  ASSERT_TRUE(window.waitFor([&] { return printer.state().get() == printing::PrinterState::scanning; }));
  window.click("settingsBack");
  ASSERT_TRUE(window.waitFor([&] { return window.find("printerSettingsView", false) == nullptr; }));
  EXPECT_EQ(printer.state().get(), printing::PrinterState::disconnected);

  // Widening shows the sidebar with the printer section still selected.
  window.resize({1024, 700});
  window.pump();
  EXPECT_TRUE(window.find("sidebarRow_printers", false)->property("selected").toBool());
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

TEST(SettingsConsole, TheBrandButtonAsksForTheMenuThenCloses) {
  auto fixture = ScreenFixture::make("printer");
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("SettingsConsole.qml"));
  ASSERT_TRUE(window.loaded());
  auto& app = fixture->app();
  // The menu is asked for before the console closes.
  std::vector<std::string> events;
  auto watch = app.pendingContextMenu.observe([&](bool on) { if (on) events.push_back("menu"); });
  QSignalSpy closed(window.root(), SIGNAL(closeRequested()));
  window.click("settingsClose");
  EXPECT_EQ(closed.count(), 1);
  EXPECT_FALSE(app.pendingContextMenu.get()) << "closing alone asks for no menu";
  window.click("settingsMenu");
  EXPECT_EQ(closed.count(), 2);
  EXPECT_TRUE(app.pendingContextMenu.get());
  EXPECT_EQ(events, std::vector<std::string>{"menu"});
  watch.disconnect();
}

}  // namespace
}  // namespace dz::ui
