// The move-all sheet: canMove, its presets and menus, and a move of all stock on a real app
// state (lots and movements checked), then the second move finding nothing.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/testing/screen_fixture.h"
#include "ui/van/move_all_model.h"
#include "ui/van/testing/van_fixture.h"
#include "ui/van/van_rules.h"

namespace dz::ui {
namespace {
using namespace std::chrono_literals;
using testing::q;

TEST(MoveAllSheet, CanMoveNeedsTwoDifferentLocationsAndNoTransferRunning) {
  struct Case {
    const char* source;
    const char* target;
    bool committing;
    bool can;
  };
  const Case cases[] = {{"a", "b", false, true}, {"a", "b", true, false}, {"", "b", false, false},
                        {"a", "", false, false}, {"a", "a", false, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(van::canMove(c.source, c.target, c.committing), c.can)
        << c.source << "→" << c.target << " " << c.committing;
  }
}

TEST(MoveAllSheet, PresetsMenusAndAMoveOfAllStockThenNothingLeft) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  app.loadSourceLocationId.set("");
  MoveAllModel sheet;
  sheet.setContext(fixture->context());
  // Opens on the sales location, no destination, the button disabled.
  EXPECT_EQ(sheet.sourceId().toStdString(), app.storeLocationId());
  EXPECT_EQ(sheet.targetId(), QString());
  EXPECT_EQ(sheet.targetText(), q("اختر الموقع"));
  EXPECT_FALSE(sheet.canMove());

  sheet.setSourceId("loc-van-1");
  sheet.setTargetId("loc-warehouse");
  // Every active location but the destination: the three seeded vans.
  EXPECT_EQ(sheet.sourceOptions().size(), 3);
  EXPECT_EQ(sheet.sourceOptions().front().toMap().value("id").toString(), "loc-van-1");
  EXPECT_EQ(sheet.targetOptions().front().toMap().value("label").toString(),
            q("المستودع الرئيسي · مستودع"));
  EXPECT_TRUE(sheet.canMove());
  app.vanLoadCommitting.set(true);
  EXPECT_FALSE(sheet.canMove());
  EXPECT_EQ(sheet.moveText(), q("جارٍ النقل…"));
  app.vanLoadCommitting.set(false);

  const long vanUnits = std::stol(testing::cell(
      *fixture, "SELECT coalesce(sum(qty_remaining), 0) FROM commerce_inventory_lots WHERE "
                "location_id = 'loc-van-1' AND qty_remaining > 0"));
  const long warehouseUnits = std::stol(testing::cell(
      *fixture, "SELECT coalesce(sum(qty_remaining), 0) FROM commerce_inventory_lots WHERE "
                "location_id = 'loc-warehouse' AND qty_remaining > 0"));
  ASSERT_GT(vanUnits, 0);
  app.setLoadDraftQty("prd-0003", 2);
  QSignalSpy moved(&sheet, &MoveAllModel::moved);
  sheet.move();
  fixture->harness().waitUntil([&] { return !app.vanLoadCommitting.get(); });
  EXPECT_EQ(moved.count(), 1);
  EXPECT_EQ(fixture->harness().toastTexts().back(),
            "تم التحويل: نقل " + std::to_string(vanUnits));
  EXPECT_EQ(testing::cell(*fixture, "SELECT count(*) FROM commerce_inventory_lots WHERE "
                                    "location_id = 'loc-van-1' AND qty_remaining > 0"),
            "0");
  EXPECT_EQ(std::stol(testing::cell(
                *fixture, "SELECT sum(qty_remaining) FROM commerce_inventory_lots WHERE "
                          "location_id = 'loc-warehouse' AND qty_remaining > 0")),
            warehouseUnits + vanUnits);
  EXPECT_EQ(std::stol(testing::cell(
                *fixture, "SELECT sum(qty) FROM commerce_inventory_movements WHERE "
                          "from_location_id = 'loc-van-1' AND to_location_id = 'loc-warehouse'")),
            vanUnits);
  // The transfer list is not touched.
  EXPECT_EQ(app.loadDraft->at("prd-0003"), 2);

  // Again: nothing left at the source; the sheet stays (no moved()), the button enabled again.
  sheet.move();
  fixture->harness().waitUntil([&] { return !app.vanLoadCommitting.get(); });
  EXPECT_EQ(fixture->harness().toastTexts().back(), "لا يوجد مخزون في المصدر");
  EXPECT_EQ(moved.count(), 1);
  EXPECT_TRUE(sheet.canMove());
}

}  // namespace
}  // namespace dz::ui
