// The root of the window over a real app state: which screen it routes to, the store status
// views, the resume of sync when the application becomes active, and the direction, locale and
// accent the window takes from the tenant and the console mode.
#include <QColor>
#include <QImage>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>

#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"
#include "ui/kit/theme.h"
#include "ui/shell/root_route.h"
#include "ui/shell/root_view_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/image_colour.h"
#include "ui/testing/screen_fixture.h"
#include "ui/testing/screen_window.h"

namespace dz::ui {
namespace {

using state::testing::AppHarness;
using testing::ScreenFixture;
using testing::ScreenWindow;

TEST(RootRouting, TheRouteTableInItsOrder) {
  struct Case {
    bool agent, ready, failed;
    RootRoute route;
  };
  for (const Case& c : {Case{false, false, false, RootRoute::login},
                        Case{false, true, false, RootRoute::login},
                        Case{false, true, true, RootRoute::login},
                        Case{false, false, true, RootRoute::login},
                        Case{true, true, true, RootRoute::shell},  // ready beats failed
                        Case{true, true, false, RootRoute::shell},
                        Case{true, false, true, RootRoute::error},
                        Case{true, false, false, RootRoute::loading}}) {
    EXPECT_EQ(routeFor(c.agent, c.ready, c.failed), c.route)
        << c.agent << c.ready << c.failed;
  }
}

TEST(RootRouting, FollowsTheAppStateAndARepWithoutARosterEntryIsNotSignedIn) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  RootViewModel model;
  model.setContext(&context);
  QSignalSpy changes(&model, &RootViewModel::routeChanged);
  auto& state = harness.state();
  EXPECT_EQ(model.route(), QStringLiteral("login"));

  // A current rep id that the roster does not hold is nobody: still the login screens.
  state.currentAgentId.set(std::string("ghost"));
  EXPECT_EQ(model.route(), QStringLiteral("login"));
  EXPECT_EQ(changes.count(), 0);

  state::testing::enrolDirectly(harness.keychain(), state::testing::kRepId, "refresh-1");
  state.auth->reloadRoster();
  ASSERT_TRUE(std::holds_alternative<services::auth::UnlockResult::Unlocked>(
      state.unlockRep(state::testing::kRepId, state::testing::kPin).value));
  EXPECT_EQ(model.route(), QStringLiteral("loading"));
  state.storeLoadFailed.set(true);
  EXPECT_EQ(model.route(), QStringLiteral("error"));
  state.isStoreReady.set(true);
  EXPECT_EQ(model.route(), QStringLiteral("shell"));
  state.lockCurrentRep();
  EXPECT_EQ(model.route(), QStringLiteral("login"));
  EXPECT_EQ(changes.count(), 4);
}

TEST(RootRouting, ResumesSyncOnEachChangeToActiveButNotForTheFirstActivation) {
  AppHarness harness;
  AppContext context(harness.statePtr(), nullptr);
  RootViewModel model;
  model.setContext(&context);
  auto& state = harness.state();
  state.sessionReady.set(true);
  // Each resume starts an automatic sync; count them by the task it leaves behind.
  int resumes = 0;
  const auto feed = [&](Qt::ApplicationState phase) {
    model.applicationStateChanged(phase);
    if (state.autoSyncTask) {
      ++resumes;
      state.autoSyncTask->cancel();
      state.autoSyncTask.reset();
    }
  };
  feed(Qt::ApplicationInactive);
  feed(Qt::ApplicationActive);  // the window's first activation: the state it starts in
  EXPECT_EQ(resumes, 0);
  feed(Qt::ApplicationActive);  // no change
  feed(Qt::ApplicationInactive);
  feed(Qt::ApplicationHidden);
  EXPECT_EQ(resumes, 0);
  feed(Qt::ApplicationActive);
  EXPECT_EQ(resumes, 1);
  feed(Qt::ApplicationSuspended);
  feed(Qt::ApplicationActive);
  EXPECT_EQ(resumes, 2);
  harness.poll();
}

// The root view's QML over a fixture.
ScreenWindow rootWindow(ScreenFixture& fixture, QSize size = {1024, 768}) {
  testing::ScreenOptions options;
  options.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
  options.initialProperties = {{"context", QVariant::fromValue<QObject*>(fixture.context())}};
  options.size = size;
  options.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
  options.pump = [&fixture] { fixture.pump(); };
  return ScreenWindow(std::move(options));
}

TEST(StoreStatusViews, EachRouteShowsItsScreenAndRetryRunsTheStartUpAgain) {
  {
    auto fixture = ScreenFixture::make("empty");
    auto window = rootWindow(*fixture);
    ASSERT_TRUE(window.loaded());
    EXPECT_NE(window.find(QStringLiteral("loginView")), nullptr);
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
  {
    auto fixture = ScreenFixture::make("loading");
    auto window = rootWindow(*fixture);
    EXPECT_EQ(window.textOf(QStringLiteral("storeLoadingText")),
              QStringLiteral("جارٍ تحميل البيانات…"));
    EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
  }
  auto fixture = ScreenFixture::make("load-failed");
  auto window = rootWindow(*fixture);
  EXPECT_EQ(window.textOf(QStringLiteral("storeErrorTitle")),
            QStringLiteral("تعذّر تحميل البيانات"));
  EXPECT_EQ(window.textOf(QStringLiteral("storeErrorMessage")),
            QStringLiteral("حدث خطأ أثناء قراءة البيانات المحفوظة. أعد المحاولة."));
  EXPECT_LE(window.geometryOf(QStringLiteral("storeErrorRetry")).width(), 240);
  auto& state = fixture->app();
  ASSERT_TRUE(state.storeLoadFailed.get());
  // The database stays closed, so the second start fails again; what matters is that it ran:
  // it clears the failure first and the loading view shows until the new outcome.
  bool sawLoading = false;
  boost::signals2::scoped_connection watch = state.storeLoadFailed.observe(
      [&](bool failed) { sawLoading |= !failed; });
  window.click(QStringLiteral("storeErrorRetry"));
  window.waitFor([&] { return sawLoading && state.storeLoadFailed.get(); });
  EXPECT_NE(window.find(QStringLiteral("storeErrorView")), nullptr);
}

TEST(RootRouting, DirectionLocaleAndAccentFollowTheTenantAndTheConsoleMode) {
  auto fixture = ScreenFixture::make("loading");
  auto window = rootWindow(*fixture, {400, 300});
  auto& state = fixture->app();
  QQuickItem* root = window.root();
  const QColor selling = Theme::instance().accentTint(0.56, 0.115, false);
  const QColor moving = Theme::instance().accentTint(0.56, 0.115, true);

  QImage image = window.grab();
  EXPECT_TRUE(testing::imageHasColour(image, selling));  // the spinner in hue 50
  EXPECT_FALSE(testing::imageHasColour(image, moving));

  state.consoleMode.set(state::AppState::ConsoleMode::move);
  image = window.grab();
  EXPECT_TRUE(testing::imageHasColour(image, moving));  // hue 195
  EXPECT_FALSE(testing::imageHasColour(image, selling));
  state.consoleMode.set(state::AppState::ConsoleMode::sell);
  EXPECT_TRUE(testing::imageHasColour(window.grab(), selling));

  // Right to left by default; a tenant written left to right lays the window out that way.
  RootViewModel* model = root->findChild<RootViewModel*>();
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->rightToLeft());
  EXPECT_TRUE(root->property("mirrored").toBool());
  EXPECT_EQ(model->localeName(), QStringLiteral("ar_PS"));
  auto tenant = state.tenant.get();
  tenant.rtl = false;
  tenant.localeIdentifier = "en_US";
  state.tenant.set(tenant);
  window.pump();
  EXPECT_FALSE(model->rightToLeft());
  EXPECT_EQ(model->localeName(), QStringLiteral("en_US"));
  EXPECT_FALSE(root->property("mirrored").toBool());
}

}  // namespace
}  // namespace dz::ui
