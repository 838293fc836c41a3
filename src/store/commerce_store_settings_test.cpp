/*
 * Checks how the settings table is read, through both a single load and a watch. Rows are written
 * with raw SQL, so the tests rest on column names and NULL handling rather than on a store writer.
 * Both read paths are held to the same mapping and the same row limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/commerce_store.h"
#include "store/testing/test_commerce_store.h"

namespace dz::store {
namespace {

class SettingsOps : public test::StoreTest {};

TEST_F(SettingsOps, AnEmptyTableGivesAnEmptyList) {
  EXPECT_TRUE(run(store().loadSettings()).empty());
  auto watch = store().watchSettings();
  EXPECT_TRUE(next(watch).empty());
}

TEST_F(SettingsOps, TheRowReadsWithItsDefaultsAndTheWatchFollowsIt) {
  auto watch = store().watchSettings();
  EXPECT_TRUE(next(watch).empty());

  // The insert names neither timezone nor the receipt name switch, so both are read from NULL: the
  // first as empty text, the second as on.
  exec("INSERT INTO commerce_settings (id, company_name, show_receipt_logo, rounding_increment, "
       "currency_decimals) VALUES ('s-1', 'Dazoru Trading', 0, 0.25, 3)");

  const auto loaded = run(store().loadSettings());
  ASSERT_EQ(loaded.size(), 1u);
  const SyncedSettings& settings = loaded[0];
  EXPECT_EQ(settings.id, "s-1");
  EXPECT_EQ(settings.companyName, "Dazoru Trading");
  EXPECT_EQ(settings.timezone, "");
  EXPECT_TRUE(settings.showReceiptName) << "a NULL switch is on";
  EXPECT_FALSE(settings.showReceiptLogo);
  EXPECT_EQ(settings.roundingIncrement, 0.25);
  EXPECT_EQ(settings.currencyDecimals, 3);

  using Rows = std::vector<SyncedSettings>;
  // Comparing with `loaded` ties the watch to the same field values as the single load.
  EXPECT_EQ(nextWhere<Rows>(watch, [](const Rows& r) { return !r.empty(); }), loaded);

  exec("UPDATE commerce_settings SET timezone = 'Asia/Hebron'");
  EXPECT_EQ(nextWhere<Rows>(watch,
                            [](const Rows& r) { return r.at(0).timezone == "Asia/Hebron"; })
                .size(),
            1u);
}

TEST_F(SettingsOps, AtMostOneRowIsRead) {
  // No assertion says which of the two rows is read, only that one is.
  exec("INSERT INTO commerce_settings (id, company_name) VALUES ('s-1', 'A'), ('s-2', 'B')");
  EXPECT_EQ(run(store().loadSettings()).size(), 1u);
  auto watch = store().watchSettings();
  EXPECT_EQ(next(watch).size(), 1u);
}

}  // namespace
}  // namespace dz::store
