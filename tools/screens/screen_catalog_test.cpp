// The fixtures screens are drawn over. (Every named screen is drawn over each of its fixtures,
// without a QML warning, by the layout audit's tests.)
#include <gtest/gtest.h>

#include <set>

#include "state/app_state.h"
#include "tools/screens/screen_renderer.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/testing/screen_fixture.h"

namespace dz::screens {
namespace {

// The admin screens' web views need WebEngine set up before the application object exists.
const bool kWebEngineReady = (useSoftwareRendering(), true);

using ui::testing::ScreenFixture;

TEST(ScreenFixtures, TheSeededFixtureHoldsWhatItPromises) {
  auto fixture = ScreenFixture::make("seeded");
  ASSERT_NE(fixture, nullptr);
  auto& state = fixture->app();
  EXPECT_TRUE(state.isStoreReady.get());
  ASSERT_TRUE(state.currentAgent().has_value());
  EXPECT_GE(state.syncedProducts->size(), 300u);
  EXPECT_GE(state.syncedCustomers->size(), 60u);
  // Two shops with carts, the second the active tab.
  EXPECT_EQ(state.activeTab.get(), "cus-0002");
  EXPECT_GT(state.cart("cus-0001"), 0);
  EXPECT_GT(state.cart("cus-0002"), 0);
  // Orders of several statuses, and payments.
  std::set<model::OrderStatus> statuses;
  for (const auto& [shop, orders] : state.sessionOrders.get()) {
    for (const auto& order : orders) statuses.insert(order.status);
  }
  EXPECT_GE(statuses.size(), 3u);
  std::size_t payments = 0;
  for (const auto& [shop, list] : state.sessionPayments.get()) payments += list.size();
  EXPECT_EQ(payments, 2u) << "payments mirrored";
  EXPECT_FALSE(state.lastConfirmedReceipt.get().has_value());
}

}  // namespace
}  // namespace dz::screens
