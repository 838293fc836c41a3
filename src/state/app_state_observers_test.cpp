// The observers that keep the preferences and the process-wide copies in step with the state,
// and the per-customer catalogue filters.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using testing::AppHarness;

TEST(AppStateObservers, TenantIsStoredAndCopiedProcessWide) {
  AppHarness app;
  model::TenantSettings tenant;
  tenant.workspaceName = "Corner Wholesale";
  tenant.roundingIncrement = 0.5;
  // The assertions follow with no poll of the executor in between, so the observer has to do both
  // of its writes before set returns.
  app.state().tenant.set(tenant);

  EXPECT_EQ(model::TenantSettings::current(), tenant);
  const auto stored = app.preferences().get("dazoruCommerce.tenant");
  ASSERT_TRUE(stored);
  // Comparing after a round trip through JSON means that a field lost or altered in serialisation
  // fails here, such as the rounding increment of 0.5.
  EXPECT_EQ(stored->get<model::TenantSettings>(), tenant);
}

TEST(AppStateObservers, LogoBytesAreStoredAndRemovedWhenAbsent) {
  AppHarness app;
  AppState& state = app.state();
  // The length is given because these are raw bytes, not text. The bytes 89 50 4E encode to "iVBO"
  // and the last one, 47, to "Rw==", which is the base64 text expected below.
  state.logoData.set(std::string("\x89PNG", 4));
  EXPECT_EQ(app.preferences().getString("dazoruCommerce.tenant.logo"), "iVBORw==");
  EXPECT_EQ(model::TenantSettings::currentLogo(), std::string("\x89PNG", 4));

  // An absent logo has to remove the key; an empty string left under it would fail the contains
  // check.
  state.logoData.set(std::nullopt);
  EXPECT_FALSE(app.preferences().contains("dazoruCommerce.tenant.logo"));
  EXPECT_FALSE(model::TenantSettings::currentLogo().has_value());
}

TEST(AppStateObservers, TabsAndLastSyncAreStoredOnEveryAssignment) {
  AppHarness app;
  AppState& state = app.state();
  state.openTabs.set({"shop-1", "shop-2"});
  state.activeTab.set("shop-2");
  state.lastSync.set("09:15");
  EXPECT_EQ(app.preferences().get("dazoruCommerce.openTabs"),
            nlohmann::json::array({"shop-1", "shop-2"}));
  EXPECT_EQ(app.preferences().getString("dazoruCommerce.active"), "shop-2");
  EXPECT_EQ(app.preferences().getString("dazoruCommerce.lastSync"), "09:15");

  // An assignment of the same value still writes.
  app.preferences().remove("dazoruCommerce.active");
  // The tab is already "shop-2" and its key was just removed, so the key can only come back if the
  // observer runs without comparing old and new values.
  state.activeTab.set("shop-2");
  EXPECT_EQ(app.preferences().getString("dazoruCommerce.active"), "shop-2");

  // Edits in place notify too.
  AppState::mutate(state.openTabs, [](auto& tabs) { tabs.push_back("shop-3"); });
  EXPECT_EQ(app.preferences().get("dazoruCommerce.openTabs"),
            nlohmann::json::array({"shop-1", "shop-2", "shop-3"}));
}

TEST(AppStateObservers, PurchasePermissionIsStoredOnlyForTheCurrentRep) {
  AppHarness app;
  AppState& state = app.state();
  state.canPurchase.set(true);
  // With no current rep there is no id to build the key from, so nothing at all may be written.
  EXPECT_TRUE(app.preferences().keys().empty());

  state.currentAgentId.set("rep-7");
  // The value is already true from the assignment above; assigning it again under a rep is what
  // this step relies on to store it.
  state.canPurchase.set(true);
  EXPECT_EQ(app.preferences().getBool("dazoruCommerce.canPurchase.rep-7"), true);
  state.canPurchase.set(false);
  // A refusal is stored as an explicit false, which differs from a key that is missing.
  EXPECT_EQ(app.preferences().getBool("dazoruCommerce.canPurchase.rep-7"), false);
}

TEST(AppStateObservers, ConsoleModeDrivesMoveModeActive) {
  AppHarness app;
  AppState& state = app.state();
  state.consoleMode.set(AppState::ConsoleMode::move);
  EXPECT_TRUE(moveModeActive());
  state.consoleMode.set(AppState::ConsoleMode::sell);
  EXPECT_FALSE(moveModeActive());
}

TEST(AppStateObservers, CatalogueFiltersFollowTheActiveCustomer) {
  AppHarness app;
  AppState& state = app.state();
  EXPECT_EQ(state.catalogSearch(), "");
  EXPECT_EQ(state.catalogCategory(), "all");
  EXPECT_EQ(state.catalogSort(), model::CatalogSort::category);

  // No active customer: the order is stored under the empty key and persisted.
  state.setCatalogSort(model::CatalogSort::priceDesc);
  // The at call throws when there is no entry under the empty key, so a missing entry fails the
  // test too.
  EXPECT_EQ(state.catalogSortByShop->at(""), model::CatalogSort::priceDesc);
  EXPECT_EQ(app.preferences().getString("dazoruCommerce.catalogSort"), "priceDesc");

  state.activeTab.set("shop-1");
  state.catalogSearchByShop.set({{"shop-1", "milk"}});
  state.catalogCategoryByShop.set({{"shop-1", "dairy"}});
  EXPECT_EQ(state.catalogSearch(), "milk");
  EXPECT_EQ(state.catalogCategory(), "dairy");
  // A customer with no order of its own sees the persisted one.
  EXPECT_EQ(state.catalogSort(), model::CatalogSort::priceDesc);
  // This changes two places: the order of shop-1 and the persisted one, which shop-2 falls back to
  // below.
  state.setCatalogSort(model::CatalogSort::nameAsc);
  EXPECT_EQ(state.catalogSort(), model::CatalogSort::nameAsc);

  state.activeTab.set("shop-2");
  EXPECT_EQ(state.catalogSearch(), "");
  EXPECT_EQ(state.catalogCategory(), "all");
  // The priceDesc still held under the empty key is no fallback for shop-2.
  EXPECT_EQ(state.catalogSort(), model::CatalogSort::nameAsc);  // now the persisted order
}

}  // namespace
}  // namespace dz::state
