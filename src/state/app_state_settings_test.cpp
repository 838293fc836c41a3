// The store settings merged into the tenant, number templates regrouping the lists, categories,
// pricing tiers and routes.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model/registries.h"
#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using testing::AppHarness;

store::SyncedSettings settingsRow() {
  store::SyncedSettings row;
  row.id = "s-1";
  // The spaces on both sides are there for the merge to trim; the row itself is expected to keep
  // them.
  row.companyName = "  Corner Wholesale ";
  row.defaultLocale = "en_US";
  row.defaultCurrency = "$";
  row.roundingIncrement = 0;  // not above 0: keeps the local increment
  row.currencyDecimals = 0;   // below 1: keeps the local decimals
  return row;
}

// The number is the bare counter that a template turns into text, and the fixed customer puts each
// order in the list under "c-1".
store::OrderLineRow orderRow(std::string id, std::int64_t number) {
  store::OrderLineRow r;
  r.orderId = std::move(id);
  r.customerId = "c-1";
  r.status = "confirmed";
  r.number = number;
  return r;
}

TEST(AppStateSettings, NoRowChangesNothing) {
  AppHarness app;
  AppState& state = app.state();
  state.applySyncedSettings(std::nullopt);
  EXPECT_FALSE(state.commerceSettings->has_value());
  EXPECT_EQ(state.tenant.get(), model::TenantSettings{});
  // A missing row must not cause the default tenant to be written to the preferences.
  EXPECT_TRUE(app.preferences().keys().empty());
}

TEST(AppStateSettings, TheRowIsMergedIntoTheTenantAndPersisted) {
  AppHarness app;
  AppState& state = app.state();
  model::TenantSettings local;
  // Values set on this device before the merge: the location has to survive it, and the increment
  // has to win over the row's 0.
  local.boundLocationId = "van-1";
  local.roundingIncrement = 0.5;
  state.tenant.set(local);

  state.applySyncedSettings(settingsRow());
  EXPECT_EQ(state.commerceSettings.get(), settingsRow());
  const model::TenantSettings& t = state.tenant.get();
  EXPECT_EQ(t.workspaceName, "Corner Wholesale");
  EXPECT_EQ(t.localeIdentifier, "en_US");
  EXPECT_FALSE(t.rtl);
  EXPECT_EQ(t.currency, "$");
  EXPECT_EQ(t.boundLocationId, "van-1");
  EXPECT_EQ(t.roundingIncrement, 0.5);
  // The row's 0 is refused and the local settings never set this field, so the 2 is the default of
  // TenantSettings.
  EXPECT_EQ(t.currencyDecimals, 2);
  // The merged tenant has to be the same in three places: the state's signal, the current settings
  // and the stored JSON.
  EXPECT_EQ(model::TenantSettings::current(), t);
  EXPECT_EQ(app.preferences().get("dazoruCommerce.tenant")->get<model::TenantSettings>(), t);
}

TEST(AppStateSettings, AChangedNumberTemplateRegroupsOnlyItsList) {
  AppHarness app;
  AppState& state = app.state();
  state.applyOrderRows({orderRow("o-1", 7)});
  state.applyPaymentRows({{"pay-1", "c-1", "2025-06-15", 5, "نقدي", "", 3, std::nullopt}});
  // No settings have been applied yet, so 7 gets the default template.
  EXPECT_EQ(state.sessionOrders->at("c-1").front().number, "ORD-7");

  int paymentRebuilds = 0;
  // Observers are attached after the first rows are in, so they count only the rebuilds that new
  // settings cause.
  auto counting = state.sessionPayments.observe([&](const auto&) { ++paymentRebuilds; });
  int orderRebuilds = 0;
  auto countingOrders = state.sessionOrders.observe([&](const auto&) { ++orderRebuilds; });

  auto row = settingsRow();
  row.orderNumberFormat = "INV-{N:4}";
  state.applySyncedSettings(row);
  // The 4 in {N:4} is a minimum width filled with zeros, so 7 becomes 0007.
  EXPECT_EQ(state.sessionOrders->at("c-1").front().number, "INV-0007");
  EXPECT_EQ(orderRebuilds, 1);
  EXPECT_EQ(paymentRebuilds, 0);

  state.applySyncedSettings(row);  // unchanged templates rebuild nothing
  EXPECT_EQ(orderRebuilds, 1);

  // Now only the payment template differs: payment 3 becomes R3, and the order counter has to stay
  // at 1.
  row.paymentNumberFormat = "R{N}";
  state.applySyncedSettings(row);
  EXPECT_EQ(state.sessionPayments->at("c-1").front().number, "R3");
  EXPECT_EQ(paymentRebuilds, 1);
  EXPECT_EQ(orderRebuilds, 1);
}

TEST(AppStateSettings, TheSettingsWatchMergesTheDatabaseRow) {
  AppHarness app;
  AppState& state = app.state();
  state.startWatchTask(state.settingsSyncTask, &AppState::runSettingsSync);
  app.exec("INSERT INTO commerce_settings (id, company_name, default_currency) VALUES "
           "('s-1', 'Hilltop', 'JD')");
  // The watch delivers the row asynchronously, so the test waits for the name before it reads the
  // other fields.
  ASSERT_TRUE(app.waitUntil([&] { return state.tenant->workspaceName == "Hilltop"; }));
  EXPECT_EQ(state.tenant->currency, "JD");
  EXPECT_EQ(state.commerceSettings.get()->id, "s-1");
}

TEST(AppStateSettings, CategoriesWithoutColourGetOneFromTheirName) {
  AppHarness app;
  AppState& state = app.state();
  state.applyCategoryRows({{"row-1", "k-ab", "ab", 0, 0, 0}, {"row-2", "k-x", "x", 0.4, 0.1, 10}});
  ASSERT_EQ(model::catalogCategories().size(), 2u);
  // The row's three zeros count as no colour and are replaced. The 195 equals 97 + 98, the
  // character codes of "a" and "b"; the second category keeps its own values.
  EXPECT_EQ(model::catalogCategories()[0], (model::Category{"k-ab", "ab", 0.55, 0.12, 195}));
  EXPECT_EQ(model::catalogCategoryIndex().at("k-x"), (model::Category{"k-x", "x", 0.4, 0.1, 10}));
  EXPECT_EQ(state.syncedCategories->size(), 2u);
}

TEST(AppStateSettings, TierAndRouteNames) {
  AppHarness app;
  AppState& state = app.state();
  // Covers the rules for odd rows: an empty key is dropped, the first of two "vip" rows wins, and
  // an empty name is still stored.
  state.applyTierRows({{"t-1", "", "ignored"}, {"t-2", "vip", "VIP"}, {"t-3", "vip", "second"},
                       {"t-4", "blank", ""}});
  state.applyRouteRows({{"r-1", "East"}, {"r-1", "second"}, {"", "ignored"}, {"r-2", ""}});
  EXPECT_EQ(state.tierNameByKey.get(),
            (AppState::Map<std::string, std::string>{{"vip", "VIP"}, {"blank", ""}}));
  EXPECT_EQ(state.tierName("vip"), "VIP");
  // An empty or unknown tier name falls back to the key, so a label still has text. A route has no
  // such fallback and gives an empty string.
  EXPECT_EQ(state.tierName("blank"), "blank");
  EXPECT_EQ(state.tierName("unknown"), "unknown");
  EXPECT_EQ(state.tierName(""), "");
  EXPECT_EQ(state.routeName("r-1"), "East");
  EXPECT_EQ(state.routeName("r-2"), "");
  EXPECT_EQ(state.routeName("unknown"), "");
  EXPECT_EQ(state.routeName(""), "");
}

}  // namespace
}  // namespace dz::state
