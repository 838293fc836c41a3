// The fixtures screens are drawn over, and every named screen drawn over its fixture without a
// QML warning.
#include <gtest/gtest.h>

#include <set>

#include "state/app_state.h"
#include "tools/screens/screen_catalog.h"
#include "tools/screens/screen_renderer.h"
#include "ui/kit/gui_test_environment.h"
#include "ui/kit/theme.h"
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

// Every named screen over its own fixture; the root view over each of the four, one per route.
// A screen drawn in move mode leaves the app-wide accent as it found it, so the screens drawn
// after it keep the selling accent.
TEST(ScreenFixtures, EveryScreenRendersOverItsFixtureWithoutAWarning) {
  ASSERT_FALSE(ui::Theme::instance().accentMoveMode());
  for (const ScreenEntry& entry : screenCatalog()) {
    const QStringList fixtures =
        entry.name == QLatin1String("RootView")
            ? QStringList{QStringLiteral("empty"), QStringLiteral("seeded"),
                          QStringLiteral("loading"), QStringLiteral("load-failed")}
            : QStringList{entry.defaultFixture};
    for (const QString& name : fixtures) {
      std::unique_ptr<ScreenFixture> fixture;
      RenderRequest request;
      request.source = entry.source;
      request.prepareEngine = entry.prepareEngine;
      request.size = QSize(390, 844);
      if (!name.isEmpty()) {
        fixture = ScreenFixture::make(name.toStdString());
        ASSERT_NE(fixture, nullptr);
        request.initialProperties = {
            {"context", QVariant::fromValue<QObject*>(fixture->context())}};
        request.pump = [&fixture] { fixture->pump(); };
        if (entry.arrange) request.arrange = [&](QObject* item) { entry.arrange(*fixture, item); };
      }
      const RenderResult result = renderScreen(request);
      EXPECT_FALSE(result.image.isNull()) << entry.name.toStdString() << " " << name.toStdString();
      EXPECT_TRUE(result.warnings.isEmpty())
          << entry.name.toStdString() << " " << name.toStdString() << ": "
          << result.warnings.join('\n').toStdString();
      EXPECT_FALSE(ui::Theme::instance().accentMoveMode())
          << entry.name.toStdString() << " left the accent in move mode";
    }
  }
}

}  // namespace
}  // namespace dz::screens
