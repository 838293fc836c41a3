/*
 * Runs the key migration on prepared preference stores and compares what is left under the old and
 * new names. Most cases use the in-memory store; the last one uses a file, to show that the moved
 * values and the flag are written out. The flag decides whether a call does anything, so the tests
 * cover it absent, true and holding a value of another type.
 */
#include "model/key_migration.h"

#include <gtest/gtest.h>

#include "platform/preferences.h"
#include "testing/temp_dir.h"

namespace dz::model {
namespace {

using Json = nlohmann::json;

// Text, an object and a number are moved to show that values keep their JSON type. The activeTab
// pair is the conflict case: the current value stays, yet the legacy key still goes.
TEST(KeyMigration, MovesLegacyKeysWithoutOverwriting) {
  platform::MemoryPreferences preferences;
  preferences.set("derera.catalogSort", "nameAsc");
  preferences.set("derera.tenant", Json{{"rtl", true}});
  preferences.set("derera.lastSync", 1700000000.5);
  preferences.set("derera.activeTab", "legacy-tab");
  preferences.set("dazoruCommerce.activeTab", "current-tab");
  // The prefix includes its dot, so "dereraX." does not match.
  preferences.set("dereraX.other", 1);                // not the legacy prefix
  preferences.set("dazoru.printer.lastId", "p-1");    // unrelated

  migrateLegacyDefaultsKeys(preferences);

  EXPECT_EQ(preferences.getString("dazoruCommerce.catalogSort"), "nameAsc");
  EXPECT_EQ(preferences.get("dazoruCommerce.tenant"), Json({{"rtl", true}}));
  EXPECT_EQ(preferences.getDouble("dazoruCommerce.lastSync"), 1700000000.5);
  EXPECT_EQ(preferences.getString("dazoruCommerce.activeTab"), "current-tab");  // kept
  for (const char* legacy :
       {"derera.catalogSort", "derera.tenant", "derera.lastSync", "derera.activeTab"}) {
    EXPECT_FALSE(preferences.contains(legacy)) << legacy;
  }
  EXPECT_EQ(preferences.get("dereraX.other"), Json(1));
  EXPECT_EQ(preferences.getString("dazoru.printer.lastId"), "p-1");
  EXPECT_EQ(preferences.getBool(kKeyMigrationFlagKey), true);
}

TEST(KeyMigration, RunsOnlyOnce) {
  platform::MemoryPreferences preferences;
  preferences.set("derera.catalogSort", "nameAsc");
  migrateLegacyDefaultsKeys(preferences);

  // A legacy key that appears later, and a changed value, are left alone by a second run.
  preferences.set("derera.catalogSort", "priceDesc");
  preferences.set("derera.late", "x");
  // The whole key list is compared, so a second run may neither add nor remove a key.
  const std::vector<std::string> before = preferences.keys();
  migrateLegacyDefaultsKeys(preferences);
  EXPECT_EQ(preferences.keys(), before);
  EXPECT_EQ(preferences.getString("dazoruCommerce.catalogSort"), "nameAsc");
  EXPECT_FALSE(preferences.contains("dazoruCommerce.late"));
}

// Text under the flag key reads as no boolean, so the migration runs and overwrites it with true.
TEST(KeyMigration, AFlagThatIsNotTrueDoesNotStopIt) {
  platform::MemoryPreferences preferences;
  preferences.set(kKeyMigrationFlagKey, "yes");  // not a boolean
  preferences.set("derera.catalogSort", "nameAsc");
  migrateLegacyDefaultsKeys(preferences);
  EXPECT_EQ(preferences.getString("dazoruCommerce.catalogSort"), "nameAsc");
  EXPECT_EQ(preferences.getBool(kKeyMigrationFlagKey), true);
}

TEST(KeyMigration, SurvivesARestartOnTheFileStore) {
  dz::testing::TempDir dir;
  {
    // The inner scope destroys the first store before the second opens the same path, so the
    // values checked below can only come from the file.
    platform::FilePreferences preferences(dir.file("preferences.json"));
    preferences.set("derera.tenantSlug", "acme");
    migrateLegacyDefaultsKeys(preferences);
  }
  platform::FilePreferences reopened(dir.file("preferences.json"));
  EXPECT_EQ(reopened.getString("dazoruCommerce.tenantSlug"), "acme");
  EXPECT_FALSE(reopened.contains("derera.tenantSlug"));
  EXPECT_EQ(reopened.getBool(kKeyMigrationFlagKey), true);
}

}  // namespace
}  // namespace dz::model
