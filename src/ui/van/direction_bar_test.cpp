// The direction bar: menus that leave out the other side and inactive locations, warehouse
// labels, placeholders, the clear item's rule and the swap, against a real app state.
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_fixture.h"
#include "ui/van/direction_bar_model.h"
#include "ui/van/testing/van_fixture.h"
#include "ui/van/van_rules.h"

namespace dz::ui {
namespace {
using testing::q;

// Builds a location with its last field left empty. Active is the default, so only the inactive
// cases have to say so.
store::SyncedLocation location(std::string id, std::string name, std::string type,
                               bool active = true) {
  return {std::move(id), std::move(name), std::move(type), active, ""};
}

// Reduces a menu to its ids in menu order, so an expectation checks both which locations are
// offered and their sequence, without the labels.
QStringList ids(const QVariantList& options) {
  QStringList out;
  for (const auto& option : options) out.append(option.toMap().value("id").toString());
  return out;
}

TEST(DirectionBar, OptionsAreActiveLocationsOtherThanTheExcludedOneWithWarehousesMarked) {
  const std::vector<store::SyncedLocation> locations{
      location("w", "المستودع", "warehouse"), location("v", "سيارة", "van"),
      location("x", "قديم", "warehouse", false), location("s", "محل", "store")};
  // "v" is excluded by id and "x" for being inactive. The remaining two keep their input order,
  // and only the warehouse gets the suffix.
  EXPECT_EQ(van::locationOptions(locations, "v"),
            (std::vector<van::LocationOption>{{"w", "المستودع · مستودع"}, {"s", "محل"}}));
  // An empty id excludes nothing: four locations less the inactive one leave three.
  EXPECT_EQ(van::locationOptions(locations, "").size(), 3u);
  // A type that only resembles "warehouse" is a bare name.
  EXPECT_EQ(van::locationOptionLabel(location("c", "مخزن", "Warehouse")), "مخزن");
}

// Runs the model against a seeded app state whose locations, direction and draft are replaced in
// SetUp(). The bar gets its context last, so its first values already come from that known start.
class DirectionBarModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fixture = testing::ScreenFixture::make("seeded");
    app().syncedLocations.set({location("w", "المستودع", "warehouse"),
                               location("v", "سيارة", "van"),
                               location("x", "قديم", "van", false)});
    app().loadSourceLocationId.set("");
    app().loadTargetLocationId.set("");
    app().loadDraft.set({});
    bar.setContext(fixture->context());
  }
  state::AppState& app() { return fixture->app(); }

  // Declared before the bar on purpose: members are destroyed in reverse order, so the app state
  // outlives the model that points to it.
  std::unique_ptr<testing::ScreenFixture> fixture;
  DirectionBarModel bar;
};

TEST_F(DirectionBarModelTest, EachMenuLeavesOutTheOtherSidesChoiceAndPlaceholdersShowForNone) {
  EXPECT_EQ(bar.sourceText(), q("اختر المصدر"));
  EXPECT_EQ(bar.targetText(), q("اختر الوجهة"));
  // Nothing is chosen on the other side, so only the inactive "x" is missing.
  EXPECT_EQ(ids(bar.sourceOptions()), (QStringList{"w", "v"}));

  bar.selectSource("w");
  EXPECT_EQ(app().loadSourceLocationId.get(), "w");
  EXPECT_EQ(bar.sourceText(), q("المستودع"));
  // The pick of "w" as source takes it out of the destination menu. The bar is read straight after
  // the write, so these checks also need the refresh to run within the set.
  EXPECT_EQ(ids(bar.targetOptions()), (QStringList{"v"}));
  bar.selectTarget("v");
  EXPECT_EQ(ids(bar.sourceOptions()), (QStringList{"w"}));
  EXPECT_EQ(bar.targetOptions().front().toMap().value("label").toString(), q("سيارة"));

  // An inactive destination still shows its name; an unknown one shows the placeholder.
  app().loadTargetLocationId.set("x");
  EXPECT_EQ(bar.targetText(), q("قديم"));
  app().loadTargetLocationId.set("gone");
  EXPECT_EQ(bar.targetText(), q("اختر الوجهة"));
  // Only the label falls back to the placeholder; the unknown id itself stays in the app state.
  EXPECT_EQ(app().loadTargetLocationId.get(), "gone");
}

TEST_F(DirectionBarModelTest, TheSourceClearsOnlyWithAnEmptyListTheDestinationWheneverChosen) {
  EXPECT_FALSE(bar.sourceClearShown());
  EXPECT_FALSE(bar.targetClearShown());
  bar.selectSource("w");
  bar.selectTarget("v");
  EXPECT_TRUE(bar.sourceClearShown());
  EXPECT_TRUE(bar.targetClearShown());
  // One listed product is enough to hide the source's clear item, while the destination's does not
  // depend on the list.
  app().setLoadDraftQty("prd-0001", 2);
  EXPECT_FALSE(bar.sourceClearShown());
  EXPECT_TRUE(bar.targetClearShown());
  // Quantity 0 counts as an empty list again, so the item returns.
  app().setLoadDraftQty("prd-0001", 0);
  EXPECT_TRUE(bar.sourceClearShown());

  // Clearing takes the same path as a pick, with an empty id. The item then goes although the list
  // is empty, because no source is left to clear.
  bar.selectSource("");
  EXPECT_EQ(app().loadSourceLocationId.get(), "");
  EXPECT_FALSE(bar.sourceClearShown());
}

TEST_F(DirectionBarModelTest, SwapExchangesBothSidesAnEmptyOneIncludedAndLeavesTheListAlone) {
  struct Case {
    const char* source;
    const char* target;
    bool canSwap;
    const char* sourceAfter;
    const char* targetAfter;
  };
  const Case cases[] = {{"w", "", true, "", "w"},
                        {"", "v", true, "v", ""},
                        {"w", "v", true, "v", "w"},
                        {"", "", false, "", ""}};
  // The list and the order selection are filled before the swaps, so the checks after the loop
  // would show a swap that touched either. The filled list does not block a swap either, even in
  // the first case, where the source ends up empty.
  app().setLoadDraftQty("prd-0002", 4);
  app().loadSelectedOrderIds.set({"o-1"});
  // Both ids are set anew for each case, so no case depends on what the previous swap left behind.
  for (const Case& c : cases) {
    app().loadSourceLocationId.set(c.source);
    app().loadTargetLocationId.set(c.target);
    EXPECT_EQ(bar.canSwap(), c.canSwap) << c.source << "|" << c.target;
    bar.swap();
    EXPECT_EQ(app().loadSourceLocationId.get(), c.sourceAfter);
    EXPECT_EQ(app().loadTargetLocationId.get(), c.targetAfter);
  }
  EXPECT_EQ(app().loadDraft.get(), (state::LoadDraft{{"prd-0002", 4}}));
  EXPECT_EQ(app().loadSelectedOrderIds.get(), (std::set<std::string>{"o-1"}));
}

}  // namespace
}  // namespace dz::ui
