// The logout-and-wipe flow of the shell against a real app state: the two confirmations, the
// overlay, each outcome's toast, the sign-in screen after a wipe, and one wipe at a time.
#include <QTest>
#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "state/app_state.h"
#include "state/testing/session_test_support.h"
#include "state/testing/app_harness.h"
#include "ui/shell/shell_rules.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;

bool hasToast(state::AppState& s, const std::string& text) {
  for (const auto& toast : s.toasts.get()) {
    if (toast.msg == text) return true;
  }
  return false;
}

// Once the second warning's guard has passed its action is enabled, and a tap on it wipes: the
// sign-in screen shows and no rep is signed in.
void wipeOnceArmed(ScreenFixture& fixture, testing::ScreenWindow& window, MainShellModel& shell) {
  fixture.harness().advance(MainShellModel::kUnsyncedWipeGuard);
  ASSERT_TRUE(window.waitFor([&] { return shell.unsyncedWipeArmed(); }));
  QQuickItem* action =
      testing::inside(window, QStringLiteral("unsyncedWipeDialog"), QStringLiteral("confirmAction"));
  ASSERT_NE(action, nullptr);
  EXPECT_TRUE(action->isEnabled());
  window.click(action);
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("loginView"), false) != nullptr; }));
  EXPECT_EQ(fixture.app().currentAgentId.get(), std::nullopt);
}

TEST(WipeFlow, ConfirmedWipeWithNothingPendingEndsOnTheSignInScreen) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  ASSERT_TRUE(window.waitFor([&] { return s.queueCount.get() == 0; }));
  s.toasts.set({});
  s.pendingContextMenu.set(false);

  window.click(QStringLiteral("menuButton"));
  window.click(QStringLiteral("menu_wipe"));
  ASSERT_TRUE(window.find(QStringLiteral("wipeDialog"))->isVisible());
  EXPECT_EQ(testing::textInside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmTitle")).toStdString(),
            "تسجيل الخروج ومسح بيانات الجهاز؟");
  EXPECT_EQ(testing::textInside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmMessage")).toStdString(),
            "سيتم إلغاء تسجيل الجهاز من الخادم ومسح جميع المندوبين والبيانات المحلية نهائيًا. لا "
            "يمكن التراجع.");

  // "إلغاء" changes nothing.
  window.click(testing::inside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmCancel")));
  EXPECT_FALSE(testing::shellModel(window)->confirmWipe());
  ASSERT_TRUE(window.waitFor([&] { return !window.find(QStringLiteral("wipeDialog"))->isVisible(); }));
  EXPECT_TRUE(s.currentAgentId.get().has_value());

  MainShellModel* shell = testing::shellModel(window);
  shell->setConfirmWipe(true);
  window.pump();
  window.click(testing::inside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmAction")));
  EXPECT_TRUE(shell->wiping());
  EXPECT_TRUE(window.find(QStringLiteral("wipeOverlay"))->isVisible());
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("loginView"), false) != nullptr; }));
  EXPECT_EQ(s.currentAgentId.get(), std::nullopt);
  EXPECT_FALSE(s.pendingContextMenu.get());
  fixture->pump();
  // Revoked at the server: no message.
  EXPECT_TRUE(s.toasts->empty());
  EXPECT_EQ(fixture->server()->recorder().matching("/oauth/revoke").size(), 1u);
}

TEST(WipeFlow, PendingUploadsAskAgainAndCancelKeepsEverything) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  // Offline with a payment waiting: the first request cannot upload it.
  fixture->harness().run(s.disconnectEngine());
  s.reachable.set(false);
  fixture->harness().run(
      s.recordPayment("pay-unsent", "cus-0002", 9, "نقدي", "", std::nullopt, std::nullopt));
  ASSERT_TRUE(window.waitFor([&] { return s.queueCount.get() >= 1; }));
  const auto pending = s.queueCount.get();

  shell->setConfirmWipe(true);
  window.pump();
  window.click(testing::inside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmAction")));
  ASSERT_TRUE(window.waitFor([&] { return shell->confirmUnsyncedWipe(); }));
  EXPECT_FALSE(shell->wiping());
  EXPECT_EQ(shell->pendingToLose(), pending);
  EXPECT_EQ(testing::textInside(window, QStringLiteral("unsyncedWipeDialog"), QStringLiteral("confirmTitle")).toStdString(),
            "توجد عمليات غير متزامنة");
  // The count in the tenant's (Arabic-Indic) digits, the words after it always the same.
  EXPECT_EQ(testing::textInside(window, QStringLiteral("unsyncedWipeDialog"), QStringLiteral("confirmMessage")),
            QStringLiteral("هناك ") + localizedCount(pending, QStringLiteral("ar_PS")) +
                QStringLiteral(" عملية لم تتم مزامنتها مع الخادم وسيتم فقدانها نهائيًا إذا تابعت."));
  EXPECT_EQ(unsyncedWipeMessage(std::nullopt, QStringLiteral("ar_PS")).toStdString(),
            "قد تكون هناك عمليات غير متزامنة لم يتم حفظها على الخادم وسيتم فقدانها نهائيًا إذا تابعت.");

  window.click(testing::inside(window, QStringLiteral("unsyncedWipeDialog"), QStringLiteral("confirmCancel")));
  EXPECT_FALSE(shell->confirmUnsyncedWipe());
  EXPECT_TRUE(s.currentAgentId.get().has_value());
  EXPECT_FALSE(s.syncedCustomers->empty());
  EXPECT_EQ(shell->pendingToLose(), pending);  // kept until the next answer

  // Forced: the data goes and the sign-in screens show.
  shell->setConfirmUnsyncedWipe(true);
  wipeOnceArmed(*fixture, window, *shell);
}

// A double tap on "مسح بيانات الجهاز" with uploads pending: its second tap lands where
// "مسح وفقدان البيانات" appears a moment later and erases nothing; the rep reads the warning
// and the action takes a tap once the guard has passed.
TEST(WipeDoubleTap, TheSecondWarningTakesNoTapAimedAtTheFirst) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  fixture->harness().run(s.disconnectEngine());
  s.reachable.set(false);
  fixture->harness().run(
      s.recordPayment("pay-unsent", "cus-0002", 9, "نقدي", "", std::nullopt, std::nullopt));
  ASSERT_TRUE(window.waitFor([&] { return s.queueCount.get() >= 1; }));

  shell->setConfirmWipe(true);
  window.pump();
  QQuickItem* firstAction = testing::inside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmAction"));
  ASSERT_NE(firstAction, nullptr);
  const QPoint firstTap =
      firstAction->mapToScene(QPointF(firstAction->width() / 2, firstAction->height() / 2)).toPoint();
  window.click(firstAction);
  ASSERT_TRUE(window.waitFor([&] { return shell->confirmUnsyncedWipe(); }));
  window.pump();
  // The second tap of the double tap, where the first one landed.
  QTest::mouseClick(&window.window(), Qt::LeftButton, Qt::NoModifier, firstTap);
  window.click(testing::inside(window, QStringLiteral("unsyncedWipeDialog"), QStringLiteral("confirmAction")));
  window.pump();
  EXPECT_FALSE(shell->wiping());
  EXPECT_TRUE(shell->confirmUnsyncedWipe());
  EXPECT_TRUE(s.currentAgentId.get().has_value());
  EXPECT_GE(s.queueCount.get(), 1);

  wipeOnceArmed(*fixture, window, *shell);
}

// The wipe ends on the sign-in screen, and the toast the wipe's task raises after the shell has
// gone (the unrevoked session's) shows there: the toasts show over whichever screen the root
// shows.
TEST(ToastsOverEveryRoute, AToastRaisedAfterTheWipeShowsOnTheSignInScreen) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  ASSERT_TRUE(window.waitFor([&] { return s.queueCount.get() == 0; }));
  s.toasts.set({});
  MainShellModel* shell = testing::shellModel(window);
  shell->setConfirmWipe(true);
  window.pump();
  window.click(testing::inside(window, QStringLiteral("wipeDialog"), QStringLiteral("confirmAction")));
  ASSERT_TRUE(window.waitFor([&] { return window.find(QStringLiteral("loginView"), false) != nullptr; }));

  const QString text = QStringLiteral("تم مسح الجهاز محلياً، لكن تعذّر إبطال الجلسة على الخادم");
  s.showToast(text.toStdString());
  ASSERT_TRUE(window.waitFor([&] {
    QQuickItem* toast = window.find(QStringLiteral("toastMessage0"), false);
    return toast != nullptr && toast->isVisible() && toast->property("text").toString() == text;
  }));
  // Inside the window, over the sign-in screen, once it has slid in.
  EXPECT_TRUE(window.waitFor([&] {
    const QRectF shown = window.geometryOf(QStringLiteral("toastMessage0"));
    return shown.top() > 0 && shown.bottom() < 768;
  })) << window.geometryOf(QStringLiteral("toastMessage0")).bottom();
}

TEST(WipeFlow, EraseFailureKeepsTheShellAndSaysSo) {
  auto fixture = ScreenFixture::make("seeded");
  auto& s = fixture->app();
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded());
  MainShellModel* shell = testing::shellModel(window);
  int erases = 0;
  s.eraseLocalDataOverride = [&erases]() -> boost::asio::awaitable<void> {
    ++erases;
    throw std::runtime_error("disk I/O error");
    co_return;
  };
  // A second request while the first runs is ignored: one erase attempt only.
  shell->requestWipe(true);
  shell->requestWipe(true);
  EXPECT_TRUE(shell->wiping());
  ASSERT_TRUE(window.waitFor([&] { return !shell->wiping(); }));
  EXPECT_EQ(erases, 1);
  EXPECT_TRUE(hasToast(s, "تعذّر مسح بيانات الجهاز. لم يتم تغيير شيء، يرجى المحاولة مرة أخرى"));
  EXPECT_TRUE(s.currentAgentId.get().has_value());
  window.pump();
  EXPECT_NE(window.find(QStringLiteral("mainShell"), false), nullptr);
  EXPECT_FALSE(window.find(QStringLiteral("wipeOverlay"))->isVisible());
}

TEST(WipeFlow, AnUnrevokedWipeSaysSoEvenAfterTheShellIsGone) {
  // A backend that answers nothing: the revocation fails after the local erase.
  state::testing::AppHarness::Options options;
  options.platformBaseURL = "http://127.0.0.1:9";
  state::testing::AppHarness harness(options);
  state::testing::enrolDirectly(harness.keychain(), state::testing::kRepId, "refresh-1");
  harness.state().auth->reloadRoster();
  harness.state().unlockRep(state::testing::kRepId, state::testing::kPin);
  AppContext context(harness.statePtr(), nullptr);
  auto shell = std::make_unique<MainShellModel>();
  shell->setContext(&context);
  shell->requestWipe(true);
  // The root replaces the shell as soon as the rep is signed out; the wipe runs on.
  shell.reset();
  auto& s = harness.state();
  ASSERT_TRUE(harness.waitUntil(
      [&] { return hasToast(s, "تم مسح الجهاز محلياً، لكن تعذّر إبطال الجلسة على الخادم"); }));
  EXPECT_EQ(s.currentAgentId.get(), std::nullopt);
}

}  // namespace
}  // namespace dz::ui
