// The sync pill, the sync panel and the toast of "sync now" in the real shell after a sync that
// failed and went through again: the development server goes away while a payment waits, comes
// back, later answers uploads with 500 and then accepts them. What the rep reads is the state as
// it is now: the failure while it lasts, then the synced state with the time of the sync that
// followed it, and the failure again at once when a new upload is refused.
#include <QCoreApplication>
#include <QQuickItem>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "devserver/fault_switches.h"
#include "state/app_state.h"
#include "state/clock_text.h"
#include "state/testing/app_harness.h"
#include "state/testing/recovering_platform.h"
#include "state/testing/session_test_support.h"
#include "store/sync_snapshot.h"
#include "ui/bridge/app_context.h"
#include "ui/shell/shell_header_model.h"
#include "ui/shell/shell_resources.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/testing/gui_test_main.h"
#include "ui/testing/screen_window.h"

namespace dz::ui::sync_recovers {
namespace {

using devserver::Fault;
using state::testing::AppHarness;
using state::testing::RecoveringPlatform;
using testing::ScreenWindow;

constexpr const char* kRep = "5f1c2a9e-7d41-4b8e-9a3c-1e2f3a4b5c6d";
constexpr const char* kRepPin = "2580";
constexpr const char* kShop = "cus-0002";  // a customer of the development server's seed
const std::string kSyncedTitle = "متزامن";
const std::string kFailedTitle = "تعذّرت المزامنة";
const std::string kSyncedSentence = "تتم مزامنة الطلبات والمدفوعات تلقائيًا.";
const std::string kLastSyncLabel = "\nآخر مزامنة: ";

std::chrono::sys_seconds wallClockSeconds() {
  return std::chrono::floor<std::chrono::seconds>(std::chrono::system_clock::now());
}

std::string str(const QString& text) { return text.toStdString(); }

class SyncRecoversOnScreen : public ::testing::Test, protected RecoveringPlatform {
 protected:
  SyncRecoversOnScreen() : RecoveringPlatform(kRep) {}

  // Signed in, synced, and the shell on screen as the app shows it: the root view over the app
  // state, which routes to the main shell.
  void openShell() {
    auto& s = harness.state();
    harness.run(s.start());
    harness.run(s.enrollWorkspace("acme", kRepPin, {}));
    s.unlockRep(kRep, kRepPin);
    ASSERT_TRUE(harness.waitUntil(
        [&] { return s.online.get() && status().lastSyncedAt() && s.syncPillState() == 0; },
        "the first sync"));
    context = std::make_unique<AppContext>(harness.statePtr(), nullptr);
    testing::ScreenOptions screen;
    screen.source = QUrl(QStringLiteral("qrc:/qt/qml/Dz/Shell/RootView.qml"));
    screen.initialProperties = {{"context", QVariant::fromValue<QObject*>(context.get())}};
    screen.size = {1180, 820};
    screen.prepareEngine = [](QQmlEngine& engine) { prepareShellEngine(engine); };
    screen.pump = [this] { harness.poll(); };
    window = std::make_unique<ScreenWindow>(std::move(screen));
    ASSERT_TRUE(window->loaded()) << window->warnings().join('\n').toStdString();
    ASSERT_TRUE(window->waitFor([&] { return window->find(QStringLiteral("syncPill"), false); },
                                "the shell's sync pill"));
  }

  engine::SharedSyncStatus& status() { return state::testing::engineStatus(harness); }

  // A cash payment on account, taken as the payment screen takes it: one write to upload.
  void takePayment(const std::string& id) {
    harness.run(harness.state().recordPayment(id, kShop, 7, "نقدي", "", std::nullopt,
                                              std::nullopt));
  }

  std::string pillTitle() { return str(window->textOf(QStringLiteral("syncPillTitle"))); }
  std::string panelSentence() { return str(window->textOf(QStringLiteral("syncStateSentence"))); }
  bool shows(const char* name) {
    QQuickItem* item = window->find(QString::fromLatin1(name), false);
    return item != nullptr && item->isVisible();
  }
  std::string panelError() {
    return shows("syncFailureSection") ? str(window->textOf(QStringLiteral("syncErrorText"))) : "";
  }

  // The pill and the open panel read "synced", and the panel's last sync is the time of the
  // engine's last completed sync, one completed at `since` or later.
  bool syncedOnScreen(std::chrono::sys_seconds since) {
    const auto at = status().lastSyncedAt();
    return at && *at >= since && syncedShowing(state::clockTimeText(*at));
  }

  // syncedOnScreen(since) after "sync now" went through: its toast comes once that sync has
  // completed and sets the time shown to that of the press on the app's clock (which is not the
  // engine's), until a later status of the engine shows its own sync time again.
  bool syncedOnScreenAfterPress(std::chrono::sys_seconds since) {
    const auto at = status().lastSyncedAt();
    return syncedOnScreen(since) ||
           (at && *at >= since && syncedShowing(state::clockTimeText(harness.state().now())));
  }

  // The pill and the open panel read "synced", the panel's last sync at `time`.
  bool syncedShowing(const std::string& time) {
    return pillTitle() == kSyncedTitle &&
           panelSentence() == kSyncedSentence + kLastSyncLabel + time &&
           !shows("syncFailureSection") && shows("syncAllSynced");
  }

  // The pill and the open panel read "failed", the panel naming the error that `contains`.
  bool failedOnScreen(const std::string& contains) {
    return pillTitle() == kFailedTitle && panelSentence().starts_with(kFailedTitle) &&
           panelError().find(contains) != std::string::npos;
  }

  // A toast on screen reads `text`.
  bool toastShows(const std::string& text) {
    for (int i = 0; i < 8; ++i) {
      QQuickItem* toast = window->find(QStringLiteral("toastMessage%1").arg(i), false);
      if (toast != nullptr && toast->isVisible() && str(toast->property("text").toString()) == text) {
        return true;
      }
    }
    return false;
  }

  std::unique_ptr<AppContext> context;
  std::unique_ptr<ScreenWindow> window;
};

TEST_F(SyncRecoversOnScreen, ThePillAndThePanelTellTheStateAsItIsNow) {
  openShell();
  ASSERT_EQ(pillTitle(), kSyncedTitle);
  window->click(QStringLiteral("syncPill"));
  ASSERT_TRUE(window->waitFor([&] { return shows("syncPanel"); }, "the sync panel open"));

  // ---- The line drops while a payment waits to go up.
  server.stop();
  takePayment("pay-offline");
  ASSERT_TRUE(window->waitFor([&] { return failedOnScreen("Connection refused"); },
                              "the refused upload on screen"));
  // The last completed sync was two hours ago, so that its time and the next one's differ.
  harness.exec("UPDATE ks_sync_status SET last_synced_at = last_synced_at - 7200");
  std::string earlier;
  ASSERT_TRUE(window->waitFor(
      [&] {
        const auto at = status().lastSyncedAt();
        if (!at || *at > wallClockSeconds() - std::chrono::hours(1)) return false;
        earlier = state::clockTimeText(*at);
        return panelSentence().ends_with(kLastSyncLabel + earlier);
      },
      "the earlier sync's time in the panel"));

  // ---- The server is back: the retry goes through and the failure is gone from the screen.
  const auto back = wallClockSeconds();
  server.start();
  ASSERT_TRUE(window->waitFor([&] { return syncedOnScreen(back); },
                              "synced on screen after the server came back"));
  EXPECT_FALSE(panelSentence().ends_with(kLastSyncLabel + earlier));
  EXPECT_TRUE(server->data().hasRow("commerce_payments", "pay-offline"));

  // ---- Uploads answered 500, then accepted.
  server->faults().set("mutations", Fault::serverError);
  takePayment("pay-refused");
  ASSERT_TRUE(window->waitFor([&] { return failedOnScreen("500"); }, "the 500 on screen"));
  const auto accepted = wallClockSeconds();
  server->faults().clear("mutations");
  ASSERT_TRUE(window->waitFor([&] { return syncedOnScreen(accepted); },
                              "synced on screen after the 500s stopped"));
  EXPECT_TRUE(server->data().hasRow("commerce_payments", "pay-refused"));

  // ---- "Sync now" while all is well says so.
  window->click(QStringLiteral("syncNow"));
  ASSERT_TRUE(window->waitFor([&] { return toastShows("تمت المزامنة"); }, "the success toast"));
  EXPECT_FALSE(toastShows(kFailedTitle));
  ASSERT_TRUE(window->waitFor([&] { return syncedOnScreenAfterPress(accepted); },
                              "synced after sync now"));

  // ---- A new refusal shows again at once.
  server->faults().set("mutations", Fault::serverError);
  takePayment("pay-again");
  ASSERT_TRUE(window->waitFor([&] { return failedOnScreen("500"); }, "the new refusal on screen"));
  const auto again = wallClockSeconds();
  server->faults().clear("mutations");
  ASSERT_TRUE(window->waitFor([&] { return syncedOnScreen(again); }, "synced in the end"));
  EXPECT_EQ(harness.state().pendingDeadLetterCount.get(), 0);
  EXPECT_TRUE(window->warnings().isEmpty()) << window->warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui::sync_recovers
