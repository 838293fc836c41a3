// Restoring the persisted preferences when the app state is made.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/day_text.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using testing::AppHarness;

// The preferences are read when the first app.state() call makes the state, so each test here
// stores its values before that call.
TEST(AppStatePrefs, NoPreferencesGiveTheDefaultsAndWriteNothing) {
  AppHarness app;
  AppState& state = app.state();
  app.poll();

  EXPECT_EQ(state.tenant.get(), model::TenantSettings{});
  // current() and currentLogo() are static and need no state object, so they are checked beside
  // the state's own fields: a restore has to bring both into line, also when it falls back to the
  // defaults.
  EXPECT_EQ(model::TenantSettings::current(), model::TenantSettings{});
  EXPECT_FALSE(state.logoData->has_value());
  EXPECT_FALSE(model::TenantSettings::currentLogo().has_value());
  EXPECT_EQ(state.activeTab.get(), "");
  EXPECT_TRUE(state.openTabs->empty());
  EXPECT_EQ(state.lastSync.get(), "\u2014");
  EXPECT_EQ(state.draftFulfillmentMode.get(), model::FulfillmentMode::van);
  EXPECT_EQ(state.persistedCatalogSort, model::CatalogSort::category);
  EXPECT_FALSE(state.canPurchase.get());
  EXPECT_FALSE(state.currentAgentId->has_value());
  EXPECT_EQ(state.consoleMode.get(), AppState::ConsoleMode::sell);
  EXPECT_FALSE(moveModeActive());
  EXPECT_EQ(state.catalogLoad.get(), AppState::SyncLoad::loading);
  EXPECT_FALSE(state.isStoreReady.get());
  EXPECT_TRUE(state.reachable.get());
  // Defaults live in memory only. Writing them back would make a fresh install look like one with
  // chosen values.
  EXPECT_TRUE(app.preferences().keys().empty());
}

TEST(AppStatePrefs, StoredValuesAreRestoredAndOnlyTheActiveTabReopens) {
  AppHarness app;
  auto& prefs = app.preferences();
  model::TenantSettings stored;
  stored.workspaceName = "Corner Wholesale";
  stored.currency = "$";
  prefs.set("dazoruCommerce.tenant", nlohmann::json(stored));
  prefs.set("dazoruCommerce.tenant.logo", "AAEC/w==");  // bytes 00 01 02 ff
  prefs.set("dazoruCommerce.active", "shop-2");
  prefs.set("dazoruCommerce.openTabs", nlohmann::json::array({"shop-1", "shop-2", "shop-3"}));
  prefs.set("dazoruCommerce.lastSync", "10:42");
  prefs.set("dazoruCommerce.lastFulfillmentMode", "delivery");
  prefs.set("dazoruCommerce.catalogSort", "priceAsc");
  // Taken before the state is made, to be compared afterwards. Equal keys show that none was added
  // or removed, but say nothing of the values, hence the separate size check on the open tabs.
  const auto before = prefs.keys();

  AppState& state = app.state();
  app.poll();

  EXPECT_EQ(state.tenant.get(), stored);
  EXPECT_EQ(model::TenantSettings::current(), stored);
  // The length is passed because the bytes start with a NUL: built from the bare literal, the
  // string would be empty.
  EXPECT_EQ(state.logoData.get(), std::string("\x00\x01\x02\xff", 4));
  EXPECT_EQ(model::TenantSettings::currentLogo(), std::string("\x00\x01\x02\xff", 4));
  EXPECT_EQ(state.activeTab.get(), "shop-2");
  // Of the three stored tabs only the one equal to the active tab is opened in memory; shop-1 and
  // shop-3 are left out.
  EXPECT_EQ(state.openTabs.get(), std::vector<std::string>{"shop-2"});
  EXPECT_EQ(state.lastSync.get(), "10:42");
  EXPECT_EQ(state.draftFulfillmentMode.get(), model::FulfillmentMode::delivery);
  EXPECT_EQ(state.persistedCatalogSort, model::CatalogSort::priceAsc);
  // Restoring rewrote nothing: the stored open tabs still hold all three.
  EXPECT_EQ(prefs.keys(), before);
  EXPECT_EQ(prefs.get("dazoruCommerce.openTabs")->size(), 3u);
}

TEST(AppStatePrefs, UnreadableTenantFallsBackToTheDefaultWithoutRewrite) {
  // One record lacks a field, one is no object and one has a number where text belongs. The tenant
  // falls back as a whole: the readable name "X" of the first record is not kept.
  const std::vector<nlohmann::json> unreadable{
      // "rtl" is required.
      {{"workspaceName", "X"}, {"localeIdentifier", "en_US"}, {"currency", "$"}},
      nlohmann::json("not an object"),
      {{"workspaceName", 7}, {"localeIdentifier", "en_US"}, {"currency", "$"}, {"rtl", false}},
  };
  for (const auto& bad : unreadable) {
    // Restoring happens once per state, so each record needs a harness of its own.
    AppHarness app;
    app.preferences().set("dazoruCommerce.tenant", bad);
    AppState& state = app.state();
    app.poll();
    EXPECT_EQ(state.tenant.get(), model::TenantSettings{}) << bad;
    EXPECT_EQ(app.preferences().get("dazoruCommerce.tenant"), bad);
  }
}

TEST(AppStatePrefs, FulfillmentModeAndCatalogSortMatchTheirTextsExactly) {
  struct Case {
    // nullopt leaves the key unset, while "" stores an empty text; both end in the fallback.
    std::optional<std::string> mode;
    model::FulfillmentMode expectedMode;
    std::optional<std::string> sort;
    model::CatalogSort expectedSort;
  };
  // Matching is case-sensitive: "Delivery" gives van and "PriceAsc" gives category. Each row tests
  // two independent keys, so an unknown sort such as "price" does not affect the mode.
  const std::vector<Case> cases{
      {"delivery", model::FulfillmentMode::delivery, "stockDesc", model::CatalogSort::stockDesc},
      {"Delivery", model::FulfillmentMode::van, "PriceAsc", model::CatalogSort::category},
      {"van", model::FulfillmentMode::van, "nameAsc", model::CatalogSort::nameAsc},
      {"", model::FulfillmentMode::van, "", model::CatalogSort::category},
      {std::nullopt, model::FulfillmentMode::van, "price", model::CatalogSort::category},
  };
  for (const auto& c : cases) {
    AppHarness app;
    if (c.mode) app.preferences().set("dazoruCommerce.lastFulfillmentMode", *c.mode);
    if (c.sort) app.preferences().set("dazoruCommerce.catalogSort", *c.sort);
    EXPECT_EQ(app.state().draftFulfillmentMode.get(), c.expectedMode) << c.mode.value_or("-");
    EXPECT_EQ(app.state().persistedCatalogSort, c.expectedSort) << c.sort.value_or("-");
  }
}

// The business day starts at 05:00 local time, so 04:30 on the 15th still belongs to the 14th. The
// zone comes from the stored tenant, which therefore has to be in place before the state is made.
TEST(AppStatePrefs, DraftOrderDateIsTheBusinessDayInTheTenantZone) {
  // 01:30 UTC is 04:30 in Hebron in June (UTC+3): still the business day before.
  AppHarness::Options options;
  options.start = model::Instant(std::chrono::milliseconds(1749951000000));  // 2025-06-15 01:30Z
  AppHarness app(options);
  model::TenantSettings tenant;
  tenant.timezone = "Asia/Hebron";
  app.preferences().set("dazoruCommerce.tenant", nlohmann::json(tenant));
  EXPECT_EQ(app.state().draftOrderDate.get(), "2025-06-14");
}

// The space and the "!" are outside the base64 alphabet. A failed decode gives no logo rather than
// an error, and the stored text stays as it was.
TEST(AppStatePrefs, LogoThatIsNotBase64IsAbsent) {
  AppHarness app;
  app.preferences().set("dazoruCommerce.tenant.logo", "not base64!");
  EXPECT_FALSE(app.state().logoData->has_value());
  EXPECT_EQ(app.preferences().getString("dazoruCommerce.tenant.logo"), "not base64!");
}

}  // namespace
}  // namespace dz::state

namespace dz::state {
namespace {

// The first check must follow state() directly: running the executor in between could let the
// start task set catalogSyncTask. waitUntil then gives that task its turn.
TEST(AppStatePrefs, AutoStartLaunchesStartWithoutWaitingForIt) {
  testing::AppHarness::Options options;
  options.autoStart = true;
  testing::AppHarness app(options);
  AppState& state = app.state();
  // create() returns before the start task has run.
  EXPECT_FALSE(state.catalogSyncTask.has_value());
  ASSERT_TRUE(app.waitUntil([&] { return state.catalogSyncTask.has_value(); }));
}

}  // namespace
}  // namespace dz::state
