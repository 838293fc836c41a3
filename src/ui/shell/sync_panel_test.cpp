// The sync panel over a real app state: which sections show in each state, the count texts,
// the image counts, the sync-now rule, the retry line and the report outcome's life.
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "state/testing/app_harness.h"
#include "ui/shell/sync_panel_model.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using state::testing::AppHarness;

// The expected texts are UTF-8 literals, so the panel's QString is converted to UTF-8 before
// comparing.
std::string panelText(const QString& value) { return value.toStdString(); }

// Joins a harness-owned app state, a context over it and one attached panel. Member order matters:
// the context is built from the harness, and destruction runs in reverse, so the panel goes first
// while the context and state it watches still exist.
class SyncPanelState : public ::testing::Test {
 protected:
  SyncPanelState() : context(harness.statePtr(), nullptr) { panel.setContext(&context); }
  // Tests change the state through this and then read the panel, with no event loop turn between.
  state::AppState& s() { return harness.state(); }

  AppHarness harness;
  AppContext context;
  SyncPanelModel panel;
};

// Walks a table of queue, error and dead-letter values and checks the four section flags for each.
// The last row sets all three at once, which shows that the sections are independent and may
// appear together.
TEST_F(SyncPanelState, SectionsForEachState) {
  struct Case {
    std::int64_t queue;
    std::optional<std::string> error;
    std::int64_t dead;
    bool failure, deadLetters, allSynced, queued;
  };
  const Case cases[] = {
      {0, std::nullopt, 0, false, false, true, false},
      {0, "HTTP 500", 0, true, false, false, false},
      {0, std::nullopt, 3, false, true, false, false},
      {5, std::nullopt, 0, false, false, false, true},
      {5, "HTTP 500", 2, true, true, false, true},
  };
  // The table runs once offline and once online, 10 rounds in all, with the same expectations: the
  // connection does not decide which sections show.
  for (const bool online : {false, true}) {
    s().online.set(online);
    for (const auto& c : cases) {
      s().queueCount.set(c.queue);
      s().lastSyncError.set(c.error);
      s().pendingDeadLetterCount.set(c.dead);
      // Names the failing round by its inputs, written without separators: offline with a queue of
      // 5 and 2 dead letters reads "false52".
      SCOPED_TRACE(::testing::Message() << online << c.queue << c.dead);
      EXPECT_EQ(panel.failureShown(), c.failure);
      EXPECT_EQ(panel.deadLetterShown(), c.deadLetters);
      EXPECT_EQ(panel.allSynced(), c.allSynced);
      EXPECT_EQ(panel.queueShown(), c.queued);
    }
  }
  // All synced also while the heading says offline (5) or ready (4).
  s().online.set(false);
  // The last table row left a queue, an error and dead letters behind, so all three are reset
  // first.
  s().queueCount.set(0);
  s().lastSyncError.set(std::nullopt);
  s().pendingDeadLetterCount.set(0);
  s().sessionReady.set(false);
  EXPECT_EQ(panel.code(), 5);
  EXPECT_TRUE(panel.allSynced());
  // Only the session changes here, which moves the heading from 5 to 4 while the all-synced answer
  // stays.
  s().sessionReady.set(true);
  EXPECT_EQ(panel.code(), 4);
  EXPECT_TRUE(panel.allSynced());
  EXPECT_EQ(panelText(panel.allSyncedTitle()), "كل شيء متزامن");
  EXPECT_EQ(panelText(panel.allSyncedSubtitle()), "لا توجد عمليات في قائمة الانتظار.");
}

// Uses 1234 for both counts, since four digits are the fewest that show whether a text groups
// them.
TEST_F(SyncPanelState, QueueCountsAreGroupedAndDeadLetterCountsFollowTheLocale) {
  s().queueCount.set(1234);
  EXPECT_EQ(panelText(panel.queueText()), "1,234 عملية بانتظار رفعها إلى الخادم");
  EXPECT_EQ(panelText(panel.queueIcon()), "clock");
  s().online.set(true);
  EXPECT_EQ(panelText(panel.queueIcon()), "refresh");

  s().pendingDeadLetterCount.set(1234);
  // The tenant's locale "ar_PS" writes Arabic-Indic digits, without grouping.
  EXPECT_EQ(panelText(panel.deadLetterText()), "١٢٣٤ عملية تعذّر رفعها — أعِد إدخالها من الويب");
  EXPECT_EQ(panelText(panel.deadLetterLabel()), "١٢٣٤ عمليات لم تتم مزامنتها، أعد إدخالها من الويب");
  // Works on a copy and sets it back whole, so the change goes through the state's setter like any
  // other.
  auto tenant = s().tenant.get();
  tenant.localeIdentifier = "en_US";
  s().tenant.set(tenant);
  EXPECT_EQ(panelText(panel.deadLetterText()), "1234 عملية تعذّر رفعها — أعِد إدخالها من الويب");
}

TEST_F(SyncPanelState, ImageCounts) {
  // A fresh state has no image pass, so the section starts hidden.
  EXPECT_FALSE(panel.imagesShown());
  s().imageCacheTotal.set(10);
  s().imageCacheRemaining.set(0);
  EXPECT_TRUE(panel.imagesShown());
  EXPECT_EQ(panelText(panel.imagesDone()), "10");
  EXPECT_EQ(panelText(panel.imagesTotal()), "10");
  EXPECT_FALSE(panel.imagesMissing());
  // Being unreachable is not enough for the hint: with 0 images remaining there is nothing to
  // connect for.
  s().reachable.set(false);
  EXPECT_FALSE(panel.imagesHintShown());
  // Now 3 of 10 are missing, so 7 are done, and with the network still unreachable both hint
  // conditions hold.
  s().imageCacheRemaining.set(3);
  EXPECT_EQ(panelText(panel.imagesDone()), "7");
  EXPECT_TRUE(panel.imagesMissing());
  EXPECT_TRUE(panel.imagesHintShown());
  EXPECT_EQ(panelText(panel.imagesHint()), "اتصل بالإنترنت لإكمال تحميل الصور");
  s().reachable.set(true);
  EXPECT_FALSE(panel.imagesHintShown());
  // The remaining count is still 3, so 1500 - 3 gives 1497, large enough to show the grouping.
  s().imageCacheTotal.set(1500);
  EXPECT_EQ(panelText(panel.imagesDone()), "1,497");
}

TEST_F(SyncPanelState, SyncNowIsDisabledOnlyWhenNeitherConnectedNorReady) {
  // Covers the four combinations of connected and ready. The first element names the tuple type,
  // which the bare lists after it take on.
  for (const auto& [online, ready, enabled] :
       {std::tuple{false, false, false}, {false, true, true}, {true, false, true}, {true, true, true}}) {
    s().online.set(online);
    s().sessionReady.set(ready);
    EXPECT_EQ(panel.syncNowEnabled(), enabled) << online << ready;
  }
  EXPECT_EQ(panelText(panel.syncNowTitle()), "مزامنة الآن");
}

TEST_F(SyncPanelState, RetryLine) {
  s().lastSyncError.set(std::string("boom"));
  // An error alone gives no retry line; a retry must also be scheduled.
  EXPECT_EQ(panelText(panel.retryText()), "");
  s().syncWillAutoRetry.set(true);
  EXPECT_EQ(panelText(panel.retryText()), "ستتم إعادة المحاولة تلقائيًا");
  // The scheduled flag stays set, so connecting alone switches the line from waiting to retrying.
  s().connecting.set(true);
  EXPECT_EQ(panelText(panel.retryText()), "جارٍ إعادة المحاولة…");
  EXPECT_TRUE(panel.willAutoRetry());
}

TEST_F(SyncPanelState, ReportOutcomeClearsOnEachTapAndOnEachChangeOfTheError) {
  s().lastSyncError.set(std::string("upload: HTTP 500"));
  EXPECT_EQ(panel.reportSent(), -1);
  // No backend here: the report fails at once.
  panel.sendReport();
  // The answer is not in yet: it is delivered only when the harness is polled.
  EXPECT_EQ(panel.reportSent(), -1);
  harness.poll();
  ASSERT_EQ(panel.reportSent(), 0);
  EXPECT_EQ(panelText(panel.reportOutcomeText()), "تعذّر الإرسال — انسخ النص");
  EXPECT_EQ(panelText(panel.reportOutcomeLabel()), "تعذّر إرسال التقرير — انسخ النص يدويًا");

  // A snapshot with the same text is no change.
  s().lastSyncError.set(std::string("upload: HTTP 500"));
  // The outcome survives because onSyncError compares the new text with the one it stored.
  EXPECT_EQ(panel.reportSent(), 0);
  // Another text clears the outcome; so does the tap of the next report.
  s().lastSyncError.set(std::string("download: timed out"));
  EXPECT_EQ(panel.reportSent(), -1);
  panel.sendReport();
  harness.poll();
  EXPECT_EQ(panel.reportSent(), 0);
  // The outcome stands at 0 here, so the -1 read before the next poll can only come from the tap
  // itself.
  panel.sendReport();
  EXPECT_EQ(panel.reportSent(), -1);
  // Lets the pending report finish so that an outcome is there again; otherwise the next check
  // would find -1 whatever the error did.
  harness.poll();
  // The error going away is a change as well.
  s().lastSyncError.set(std::nullopt);
  EXPECT_EQ(panel.reportSent(), -1);
  EXPECT_FALSE(panel.failureShown());
}

// Uses a second panel on the same context, held by pointer so that it can be destroyed in
// mid-report while the fixture's panel lives on.
TEST_F(SyncPanelState, AReportThatEndsAfterThePanelClosedWritesNothing) {
  s().lastSyncError.set(std::string("boom"));
  auto closing = std::make_unique<SyncPanelModel>();
  closing->setContext(&context);
  closing->sendReport();
  // Destroyed before the poll, so the report is still pending when its panel goes.
  closing.reset();
  harness.poll();  // the report completes; its outcome has nowhere to go
  // The fixture's panel never sent a report; an outcome belongs to the panel that asked for it and
  // does not spread through the shared state.
  EXPECT_EQ(panel.reportSent(), -1);
}

}  // namespace
}  // namespace dz::ui
