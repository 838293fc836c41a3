// The van manifest: which van it opens on, its rows and count, and taking one order and then
// all orders off the van on a real app state.
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/testing/screen_fixture.h"
#include "ui/van/testing/van_fixture.h"
#include "ui/van/van_manifest_model.h"

namespace dz::ui {
namespace {
using namespace std::chrono_literals;
using testing::q;

TEST(VanManifest, OpensOnTheDestinationElseTheSalesLocationAndRemovesOneThenAll) {
  auto fixture = testing::ScreenFixture::make("seeded");
  auto& app = fixture->app();
  std::vector<std::string> ids;
  for (const char* shop : {"cus-0005", "cus-0006", "cus-0007"}) {
    ids.push_back(testing::placeDeliveryOrder(*fixture, shop, {{"prd-0030", 1}}));
    ASSERT_FALSE(ids.back().empty());
  }
  // Loaded onto the van by a transfer of exactly their quantities.
  app.addSelectedOrdersToLoadDraft({ids.begin(), ids.end()});
  app.loadSourceLocationId.set("loc-warehouse");
  app.loadTargetLocationId.set("loc-van-1");
  app.commitStockTransfer();
  // The transfer ends (its list and locations reset) after the store already shows the orders
  // loaded: wait for both, so that the reset does not undo the destination set below.
  ASSERT_TRUE(fixture->harness().waitUntil(
      [&] { return app.ordersLoaded("loc-van-1").size() == 3 && !app.vanLoadCommitting.get(); }));

  {
    // Without a destination the sales location; an empty van id lists nothing.
    VanManifestModel manifest;
    manifest.setContext(fixture->context());
    EXPECT_EQ(manifest.vanId().toStdString(), app.storeLocationId());
    manifest.setVanId("");
    EXPECT_FALSE(manifest.hasOrders());
    EXPECT_EQ(manifest.vanText(), q("اختر السيارة"));
    EXPECT_EQ(manifest.vanOptions().size(), 4);
  }
  app.loadTargetLocationId.set("loc-van-1");
  VanManifestModel manifest;
  manifest.setContext(fixture->context());
  EXPECT_EQ(manifest.vanId(), "loc-van-1");
  EXPECT_EQ(manifest.vanText(), q("فان 1"));
  ASSERT_EQ(manifest.orderRows().count(), 3);
  EXPECT_EQ(manifest.countText(), q("3 طلب"));
  EXPECT_EQ(manifest.orderRows().value(0, "units").toString(), "1");

  // One off: its loaded location is cleared in the store and the row leaves.
  const QString gone = manifest.orderRows().value(0, "orderId").toString();
  manifest.remove(gone);
  ASSERT_TRUE(fixture->harness().waitUntil([&] { return manifest.orderRows().count() == 2; }));
  EXPECT_EQ(testing::cell(*fixture, "SELECT coalesce(loaded_location_id, '') FROM commerce_orders "
                                    "WHERE id = '" + gone.toStdString() + "'"),
            "");
  EXPECT_EQ(fixture->harness().toastTexts().back(), "تمت إزالة الطلبات من السيارة");
  // Picking another van here does not change the transfer's destination.
  manifest.setVanId("loc-warehouse");
  EXPECT_FALSE(manifest.hasOrders());
  EXPECT_EQ(app.loadTargetLocationId.get(), "loc-van-1");
  manifest.setVanId("loc-van-1");

  manifest.removeAll();
  ASSERT_TRUE(fixture->harness().waitUntil([&] { return !manifest.hasOrders(); }));
  EXPECT_EQ(testing::cell(*fixture, "SELECT count(*) FROM commerce_orders WHERE loaded_location_id "
                                    "= 'loc-van-1'"),
            "0");
  // The unloaded orders may be loaded again.
  EXPECT_GE(app.loadableDeliveryOrders().size(), 3u);
}

}  // namespace
}  // namespace dz::ui
