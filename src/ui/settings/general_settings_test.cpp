// General settings: the synced summary, preset matching and applying, the name written through
// on every keystroke and followed back, each receipt switch written to the tenant settings and
// back, and the page switching to synced mode while open.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "model/tenant_settings.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/login/testing/login_test_support.h"
#include "ui/settings/general_settings_model.h"
#include "ui/settings/testing/settings_test_support.h"
#include "ui/admin/testing/web_test_main.h"
#include "ui/testing/screen_fixture.h"

namespace dz::ui {
namespace {

using state::testing::AppHarness;
using testing::q;

// Each case pairs a synced row with its exact line. An empty value drops out together with its
// separator, so an empty currency and zone leave "ar_PS" alone, and three empty values give an
// empty line. A non-empty currency is wrapped in U+2068 and U+2069, the Unicode isolate marks, so
// that a right-to-left symbol such as ر.ع. does not reorder the text around it.
TEST(GeneralSettings, TheSummaryLineJoinsTheNonEmptyValues) {
  struct Case {
    std::string currency, locale, zone, line;
  };
  for (const Case& c :
       {Case{"ILS", "ar_PS", "Asia/Hebron", "\u2068ILS\u2069 · ar_PS · Asia/Hebron"},
        Case{"", "ar_PS", "", "ar_PS"}, Case{"", "", "", ""},
        Case{"EGP", "", "Africa/Cairo", "\u2068EGP\u2069 · Africa/Cairo"},
        Case{"ر.ع.", "ar_OM", "Asia/Muscat", "\u2068ر.ع.\u2069 · ar_OM · Asia/Muscat"}}) {
    store::SyncedSettings row;
    row.defaultCurrency = c.currency;
    row.defaultLocale = c.locale;
    row.timezone = c.zone;
    EXPECT_EQ(syncedSummaryLine(row), c.line);
  }
}

TEST(GeneralSettings, PresetsMatchOnLocaleCurrencyAndDirectionAndKeepNameAndSwitches) {
  const auto& presets = model::TenantSettings::presets();
  ASSERT_EQ(presets.size(), 4u);
  EXPECT_EQ(presetLocaleLine(presets[0]), "ar_PS · RTL");
  EXPECT_EQ(presetLocaleLine(presets[3]), "en_US · LTR");

  // An untouched copy of a preset has to match it; changing one compared field is then enough to
  // match none of the four.
  model::TenantSettings tenant = presets[1];  // Egypt
  EXPECT_TRUE(presetMatches(tenant, presets[1]));
  tenant.rtl = false;  // same locale and currency, other direction: no preset
  for (const auto& preset : presets) EXPECT_FALSE(presetMatches(tenant, preset));

  // These settings fill fields beyond the name and the switches, so the comparison below shows
  // which of them survive a preset.
  model::TenantSettings current;
  current.workspaceName = "بقالة الأمل";
  current.showReceiptName = false;
  current.showReceiptLogo = false;
  current.boundLocationId = "van-1";
  current.contactPhone = "0599";
  current.taxNumber = "123";
  current.receiptFooter = "شكراً";
  current.timezone = "Asia/Hebron";
  current.orderNumberFormat = "O-{N}";
  current.roundingIncrement = 0.5;
  current.currencyDecimals = 3;
  const model::TenantSettings applied = applyingPreset(current, presets[2]);
  // Starting from the preset and carrying over just three fields makes the whole-struct comparison
  // fail if applyingPreset() also keeps, say, the phone or the footer of the current settings.
  model::TenantSettings expected = presets[2];
  expected.workspaceName = "بقالة الأمل";
  expected.showReceiptName = false;
  expected.showReceiptLogo = false;
  EXPECT_EQ(applied, expected);
  EXPECT_EQ(applied.boundLocationId, "");
  // The 3 decimals set above give way to the preset's 2, as the location "van-1" gives way to an
  // empty one.
  EXPECT_EQ(applied.currencyDecimals, 2);
}

TEST(GeneralSettings, TheNameIsWrittenThroughAsTypedAndFollowedBack) {
  AppHarness harness;
  auto& app = harness.state();
  model::TenantSettings start = app.tenant.get();
  start.workspaceName = "متجر";
  // The name is set before the page gets its context, so the first name check covers the page's
  // initial read rather than a later change.
  app.tenant.set(start);
  AppContext context(harness.statePtr(), nullptr);
  GeneralSettingsModel page;
  page.setContext(&context);
  EXPECT_FALSE(page.synced());
  EXPECT_EQ(page.name(), q("متجر"));

  // The inputs have a space inside, spaces at both ends, and nothing at all; none of them may be
  // trimmed or refused.
  for (const char* typed : {"متجر ا", " متجر النور ", ""}) {
    page.setName(q(typed));
    EXPECT_EQ(app.tenant.get().workspaceName, typed) << "every keystroke, untrimmed";
    // This checks that the tenant settings are stored after each keystroke, not what the stored
    // text is.
    EXPECT_EQ(harness.preferences().contains(model::kTenantSettingsKey), true);
  }
  // Renamed elsewhere: the field follows.
  QSignalSpy names(&page, &GeneralSettingsModel::nameChanged);
  auto renamed = app.tenant.get();
  renamed.workspaceName = "الاسم الجديد";
  app.tenant.set(renamed);
  EXPECT_EQ(page.name(), q("الاسم الجديد"));
  // The spy is created after the typing, so it counts the rename alone: one change from elsewhere
  // gives one signal.
  EXPECT_EQ(names.count(), 1);
  EXPECT_EQ(page.workspaceNameText(), q("الاسم الجديد"));
}

TEST(GeneralSettings, EachSwitchAndPresetIsWrittenToTheTenantAndBack) {
  AppHarness harness;
  auto& app = harness.state();
  AppContext context(harness.statePtr(), nullptr);
  GeneralSettingsModel page;
  page.setContext(&context);

  // Each setter is checked twice, in the tenant settings and in the page's own getter, so a value
  // that reaches one side but not the other fails.
  for (bool on : {false, true}) {
    page.setShowReceiptName(on);
    EXPECT_EQ(app.tenant.get().showReceiptName, on);
    EXPECT_EQ(page.showReceiptName(), on);
    page.setShowReceiptLogo(on);
    EXPECT_EQ(app.tenant.get().showReceiptLogo, on);
    EXPECT_EQ(page.showReceiptLogo(), on);
    // Persisted with the tenant.
    EXPECT_EQ(model::restoreTenantSettings(harness.preferences()).showReceiptLogo, on);
  }
  // The switch set elsewhere shows on the page.
  auto tenant = app.tenant.get();
  // The loop ended with the switch on, so turning it off here is a real change for the page to
  // follow.
  tenant.showReceiptName = false;
  app.tenant.set(tenant);
  EXPECT_FALSE(page.showReceiptName());
  EXPECT_EQ(page.showReceiptNameState(), q("معطّل"));

  // The argument is the row in the preset list; row 3 is the en_US, left-to-right one.
  page.applyPreset(3);
  EXPECT_EQ(app.tenant.get().localeIdentifier, "en_US");
  EXPECT_FALSE(app.tenant.get().rtl);
  const QVariantList presets = page.presets();
  ASSERT_EQ(presets.size(), 4);
  EXPECT_EQ(presets[0].toMap()["label"].toString(), q("فلسطين"));
  EXPECT_EQ(presets[3].toMap()["label"].toString(), "English (US)");
  // Exactly one row may be selected, so the check also covers the three that must not be.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(presets[i].toMap()["selected"].toBool(), i == 3);
  page.applyPreset(7);  // no such row
  // The locale of row 3 is still in place, so index 7, outside 0 to 3, did not replace it.
  EXPECT_EQ(app.tenant.get().localeIdentifier, "en_US");
}

TEST(GeneralSettings, ASyncedRowArrivingTurnsThePageReadOnly) {
  auto fixture = testing::ScreenFixture::make("empty");
  auto& app = fixture->app();
  // The window is declared after the fixture and so destroyed before it; the context and the pump
  // callback it uses outlive it.
  auto window = testing::settingsWindow(fixture->context(), [&] { fixture->pump(); },
                                        QStringLiteral("GeneralSettingsView.qml"), {390, 1300});
  ASSERT_TRUE(window.loaded());
  EXPECT_TRUE(window.find("storeNameField", false)->isVisible());
  EXPECT_TRUE(window.find("regionSection", false)->isVisible());
  EXPECT_TRUE(window.find("showReceiptNameSwitch", false)->isVisible());

  // Typing writes the name; the switch writes its field.
  window.typeIntoField("storeNameField", QStringLiteral("abc"));
  EXPECT_EQ(app.tenant.get().workspaceName, "abc");
  window.click("showReceiptNameSwitch");
  // The switch stays off through the preset applied next, because presets keep the switches, and
  // the synced page later shows it as معطّل.
  EXPECT_FALSE(app.tenant.get().showReceiptName);
  window.click("preset_1");
  EXPECT_EQ(app.tenant.get().localeIdentifier, "ar_EG");
  EXPECT_TRUE(window.find("presetCheck_1", false)->isVisible());

  // Only the locale is left for the summary, which is why it reads "ar_PS" with no separators at
  // the end.
  store::SyncedSettings row = testing::syncedSettingsRow();
  row.companyName = "";
  row.defaultCurrency = "";
  row.timezone = "";
  app.commerceSettings.set(row);
  auto tenant = app.tenant.get();
  // The tenant's name is emptied as well as the synced company name, so neither can fill the name
  // box and it falls back to the dash.
  tenant.workspaceName = "";
  app.tenant.set(tenant);
  window.pump();
  // The editing controls are hidden but still present: find() has to return an item here for
  // isVisible() to be asked.
  EXPECT_FALSE(window.find("storeNameField", false)->isVisible());
  EXPECT_FALSE(window.find("regionSection", false)->isVisible());
  EXPECT_FALSE(window.find("showReceiptNameSwitch", false)->isVisible());
  EXPECT_TRUE(window.find("storeNameBox", false)->isVisible());
  EXPECT_EQ(window.find("storeNameBoxText", false)->property("text").toString(), q("—"));
  EXPECT_EQ(window.find("showReceiptNameState", false)->property("text").toString(), q("معطّل"));
  EXPECT_FALSE(window.find("syncedCompanyName", false)->isVisible());
  EXPECT_EQ(window.find("syncedSummary", false)->property("text").toString(), "ar_PS");

  // The platform card opens the store-settings screen over the page; it closes itself.
  window.click("platformCard");
  ASSERT_TRUE(testing::waitOnScreen(window, "commerceSettingsWebScreen"));
  window.click("adminWebClose");
  // Closing has to remove the screen's item, not just hide it, so the wait is for find() to return
  // null.
  ASSERT_TRUE(window.waitFor([&] { return window.find("commerceSettingsWebScreen", false) == nullptr; }));
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
