/*
 * Checks the rules for tenant settings: strict and tolerant decoding from JSON, encoding,
 * restoring from preferences, presets, the trimmed display name, reading direction and the merge
 * with a synced row. The decoding tests start from one minimal object and alter it; the merge
 * tests fill in a row whose defaults change little. The current settings are shared by the whole
 * process, so the test that replaces them puts the defaults back.
 */
#include "model/tenant_settings.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "platform/preferences.h"

namespace dz::model {
namespace {

using Json = nlohmann::json;

// The synced store-settings row as the store reads it (NULL columns already defaulted).
struct SettingsRow {
  std::string id = "settings-1";
  std::string companyName;
  std::string logoPath;
  std::string contactEmail;
  std::string contactPhone;
  std::string businessAddress;
  std::string taxNumber;
  std::string defaultLocale;
  std::string defaultCurrency;
  std::string timezone;
  std::string receiptFooter;
  bool showReceiptName = true;
  bool showReceiptLogo = true;
  std::string orderNumberFormat;
  std::string paymentNumberFormat;
  // The merge passes over this zero, the zero decimals and the empty texts, so an untouched row
  // sets just the two receipt switches and empties the name.
  double roundingIncrement = 0;
  std::string roundingMode;
  std::int64_t currencyDecimals = 0;
};

// Holds exactly the four required keys. The name is a sample name, read as empty, and the other
// three values equal the defaults, so the decoded result equals a default TenantSettings.
Json minimal() {
  return Json{{"workspaceName", "Derera Trading"},
              {"localeIdentifier", "ar_PS"},
              {"currency", "\u20AA"},
              {"rtl", true}};
}

TEST(TenantSettings, MinimalObjectDecodesWithDefaultsAndDropsSampleNames) {
  const TenantSettings decoded = minimal().get<TenantSettings>();
  EXPECT_EQ(decoded, TenantSettings{});
  EXPECT_EQ(decoded.workspaceName, "");
  EXPECT_TRUE(decoded.showReceiptName);
  EXPECT_TRUE(decoded.showReceiptLogo);
  EXPECT_EQ(decoded.orderNumberFormat, "ORD-{N}");
  EXPECT_EQ(decoded.paymentNumberFormat, "PAY-{N}");
  EXPECT_EQ(decoded.roundingIncrement, 0);
  EXPECT_EQ(decoded.roundingMode, "nearest");
  EXPECT_EQ(decoded.currencyDecimals, 2);

  // The Arabic sample name goes too; a name with blanks around a sample name stays.
  Json arabic = minimal();
  arabic["workspaceName"] = sampleWorkspaceNames()[0];
  EXPECT_EQ(arabic.get<TenantSettings>().workspaceName, "");
  Json padded = minimal();
  padded["workspaceName"] = " Derera Trading";
  EXPECT_EQ(padded.get<TenantSettings>().workspaceName, " Derera Trading");
}

TEST(TenantSettings, DecodingIsTolerantOnlyWhereAllowed) {
  struct Case {
    const char* description;
    Json patch;  // merged over the minimal object; null values are kept as JSON nulls
    bool decodes;
    const char* erase = nullptr;  // a key removed from the minimal object
  };
  // Each case alters one key, so a failure points at one rule. The library's plain conversion
  // would cut 2.5 to 2, but a fraction in currencyDecimals must fail here; a whole 1 for
  // roundingIncrement is still a number and passes.
  const Case cases[] = {
      {"rtl missing", Json::object(), false, "rtl"},
      {"workspaceName missing", Json::object(), false, "workspaceName"},
      {"rtl null", Json{{"rtl", nullptr}}, false},
      {"rtl as a string", Json{{"rtl", "true"}}, false},
      {"currency as a number", Json{{"currency", 1}}, false},
      {"currencyDecimals null", Json{{"currencyDecimals", nullptr}}, true},
      {"currencyDecimals as a string", Json{{"currencyDecimals", "2"}}, false},
      {"currencyDecimals with a fraction", Json{{"currencyDecimals", 2.5}}, false},
      {"showReceiptLogo as a number", Json{{"showReceiptLogo", 1}}, false},
      {"roundingIncrement as a boolean", Json{{"roundingIncrement", true}}, false},
      {"roundingIncrement as an integer", Json{{"roundingIncrement", 1}}, true},
      {"timezone null", Json{{"timezone", nullptr}}, true},
      {"unknown key", Json{{"somethingNew", {1, 2}}}, true},
  };
  for (const auto& c : cases) {
    Json json = minimal();
    if (c.erase) json.erase(c.erase);
    // Keys are assigned one by one because merge_patch would take a null as an order to remove the
    // key, and the null cases need it present.
    for (const auto& [key, value] : c.patch.items()) json[key] = value;
    TenantSettings out;
    out.workspaceName = "untouched";
    if (c.decodes) {
      EXPECT_NO_THROW(out = json.get<TenantSettings>()) << c.description;
    } else {
      // Calls from_json on an existing object because get would fill a fresh one and hide a
      // half-finished decoding. With rtl missing, for instance, the name itself is readable, yet
      // the marker must survive.
      EXPECT_THROW(from_json(json, out), Json::exception) << c.description;
      EXPECT_EQ(out.workspaceName, "untouched") << c.description << ": partly decoded";
    }
  }
  EXPECT_THROW(Json::array().get<TenantSettings>(), Json::exception);
}

TEST(TenantSettings, EncodingWritesEveryKeyAndRoundTrips) {
  TenantSettings settings;
  settings.workspaceName = "متجر الأمل";
  settings.boundLocationId = "van-3";
  settings.timezone = "Asia/Hebron";
  settings.roundingIncrement = 0.05;
  settings.roundingMode = "up";
  settings.currencyDecimals = 3;
  const Json json = settings;
  EXPECT_EQ(json.size(), 18u);
  EXPECT_EQ(json.at("receiptFooter"), "");
  // Going through dumped text also checks that 0.05 survives: the library writes enough digits to
  // read back the same double.
  EXPECT_EQ(Json::parse(json.dump()).get<TenantSettings>(), settings);
}

TEST(TenantSettings, RestoreFallsBackToDefaultsOnMissingOrBadData) {
  platform::MemoryPreferences preferences;
  EXPECT_EQ(restoreTenantSettings(preferences), TenantSettings{});

  Json withoutRtl = minimal();
  withoutRtl["workspaceName"] = "Shop";
  // Name and currency are readable and differ from the defaults, so keeping them despite the
  // missing rtl would break the comparison: restoring takes the whole object or nothing.
  withoutRtl["currency"] = "$";
  withoutRtl.erase("rtl");
  preferences.set(kTenantSettingsKey, withoutRtl);
  EXPECT_EQ(restoreTenantSettings(preferences), TenantSettings{});

  preferences.set(kTenantSettingsKey, "not an object");
  EXPECT_EQ(restoreTenantSettings(preferences), TenantSettings{});

  TenantSettings egypt = TenantSettings::presets()[1];
  egypt.workspaceName = "Shop";
  persistTenantSettings(preferences, egypt);
  EXPECT_EQ(restoreTenantSettings(preferences), egypt);
}

TEST(TenantSettings, PresetsAndTheCurrentValue) {
  const auto& presets = TenantSettings::presets();
  ASSERT_EQ(presets.size(), 4u);
  EXPECT_EQ(presets[0], TenantSettings{});
  EXPECT_EQ(presets[1].localeIdentifier, "ar_EG");
  EXPECT_EQ(presets[1].currency, "ج.م");
  EXPECT_EQ(presets[2].currency, "د.أ");
  EXPECT_EQ(presets[3].localeIdentifier, "en_US");
  EXPECT_EQ(presets[3].currency, "$");
  EXPECT_FALSE(presets[3].rtl);
  EXPECT_EQ(presetRegionName("ar_PS"), "فلسطين");
  EXPECT_EQ(presetRegionName("en_US"), "English (US)");
  EXPECT_EQ(presetRegionName("fr_FR"), "fr_FR");

  // Holds as long as nothing earlier in the process has replaced the settings, which is why this
  // test ends by putting the defaults back.
  EXPECT_EQ(TenantSettings::current(), TenantSettings{});
  TenantSettings::setCurrent(presets[2]);
  EXPECT_EQ(TenantSettings::current().currency, "د.أ");
  TenantSettings::setCurrent(TenantSettings{});
}

TEST(TenantSettings, DisplayNameIsTrimmedOrAbsent) {
  TenantSettings settings;
  EXPECT_EQ(settings.displayWorkspaceName(), std::nullopt);
  settings.workspaceName = " \n\t";
  EXPECT_EQ(settings.displayWorkspaceName(), std::nullopt);
  // The no-break space U+00A0 counts as white space too; a trim that knew just ASCII would stop at
  // it and leave it in the name.
  settings.workspaceName = "\u00A0 متجر \n";
  EXPECT_EQ(settings.displayWorkspaceName(), "متجر");
}

TEST(TenantSettings, RightToLeftRule) {
  // Empty pieces before the language are skipped: "_ar" gives ar and "--fa" gives fa. Letter case
  // does not matter.
  for (const char* locale : {"ar_PS", "AR-eg", "fa", "he_IL", "iw", "_ar", "ur-PK", "--fa"}) {
    EXPECT_TRUE(isRightToLeftLanguage(locale)) << locale;
  }
  // The first piece must match whole, so "arb" is not ar, and in "en_ar" the second piece has no
  // say. The empty text and "_" hold no language at all.
  for (const char* locale : {"en_US", "arb", "", "_", "en_ar", "tr"}) {
    EXPECT_FALSE(isRightToLeftLanguage(locale)) << locale;
  }
}

TEST(TenantSettings, MergeWithTheSyncedRow) {
  TenantSettings base;
  base.workspaceName = "Old";
  base.boundLocationId = "van-1";
  base.contactEmail = "old@example.com";
  base.roundingIncrement = 0.05;

  SettingsRow row;
  row.companyName = "  New Shop \n";
  row.defaultLocale = "  ";
  row.contactEmail = " ";
  row.contactPhone = " 059 ";  // taken as stored, blanks and all
  row.showReceiptName = false;
  row.showReceiptLogo = false;
  row.orderNumberFormat = "S-{N:5}";
  row.roundingIncrement = 0.1;
  row.roundingMode = "up";
  row.currencyDecimals = 0;
  const TenantSettings merged = base.applyingSyncedSettings(row);
  EXPECT_EQ(merged.workspaceName, "New Shop");
  EXPECT_EQ(merged.localeIdentifier, "ar_PS");  // blank locale keeps locale and direction
  EXPECT_TRUE(merged.rtl);
  EXPECT_EQ(merged.currency, "\u20AA");
  EXPECT_EQ(merged.contactEmail, "old@example.com");
  EXPECT_EQ(merged.contactPhone, " 059 ");
  EXPECT_FALSE(merged.showReceiptName);
  EXPECT_FALSE(merged.showReceiptLogo);
  EXPECT_EQ(merged.boundLocationId, "van-1");
  EXPECT_EQ(merged.orderNumberFormat, "S-{N:5}");
  EXPECT_EQ(merged.paymentNumberFormat, "PAY-{N}");
  EXPECT_EQ(merged.roundingIncrement, 0.1);
  EXPECT_EQ(merged.roundingMode, "up");
  EXPECT_EQ(merged.currencyDecimals, 2);  // 0 decimals from the row are ignored

  // The second merge starts from the first one's result, and the row keeps its other values. An
  // empty company name clears the workspace name, whereas an empty text elsewhere leaves the old
  // one.
  row.companyName = "";
  row.defaultLocale = "en_US";
  row.defaultCurrency = "$";
  row.currencyDecimals = 3;
  const TenantSettings english = merged.applyingSyncedSettings(row);
  EXPECT_EQ(english.workspaceName, "");
  EXPECT_EQ(english.localeIdentifier, "en_US");
  EXPECT_FALSE(english.rtl);
  EXPECT_EQ(english.currency, "$");
  EXPECT_EQ(english.currencyDecimals, 3);
  EXPECT_EQ(english.boundLocationId, "van-1");
}

TEST(TenantSettings, MergeTakesOnlyAPositiveIncrement) {
  TenantSettings base;
  base.roundingIncrement = 0.05;
  // NaN is not greater than 0, so the merge's comparison skips it along with the zero and the
  // negative. Skipping values at or below 0 instead would let it in.
  for (double increment : {0.0, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
    SettingsRow row;
    row.roundingIncrement = increment;
    EXPECT_EQ(base.applyingSyncedSettings(row).roundingIncrement, 0.05) << increment;
  }
  SettingsRow row;
  row.roundingIncrement = 0.1;
  EXPECT_EQ(base.applyingSyncedSettings(row).roundingIncrement, 0.1);
}

}  // namespace
}  // namespace dz::model
