// Toasts: each one disappears 2.6 seconds (of virtual time) after its own call.
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "state/testing/app_harness.h"

namespace dz::state {
namespace {

using namespace std::chrono_literals;
using testing::AppHarness;
using Texts = std::vector<std::string>;

TEST(AppStateToast, EachToastLeavesTwoPointSixSecondsAfterItsOwnCall) {
  AppHarness app;
  AppState& state = app.state();
  state.showToast("تم الحفظ");
  app.advance(1s);
  state.showToast("تم الحفظ");
  app.poll();
  EXPECT_EQ(app.toastTexts(), (Texts{"تم الحفظ", "تم الحفظ"}));
  const auto secondId = state.toasts->at(1).id;

  app.advance(1599ms);  // 2.599 s after the first
  EXPECT_EQ(app.toastTexts().size(), 2u);
  app.advance(1ms);  // 2.6 s after the first
  ASSERT_EQ(state.toasts->size(), 1u);
  EXPECT_EQ(state.toasts->front().id, secondId);
  app.advance(999ms);
  EXPECT_EQ(state.toasts->size(), 1u);
  app.advance(1ms);  // 2.6 s after the second
  EXPECT_TRUE(state.toasts->empty());
}

TEST(AppStateToast, RemovalKeepsTheOrderOfTheOthers) {
  AppHarness app;
  AppState& state = app.state();
  state.showToast("a");
  app.advance(100ms);
  state.showToast("b");
  state.showToast("c");
  app.advance(2500ms);  // a goes
  EXPECT_EQ(app.toastTexts(), (Texts{"b", "c"}));
  state.showToast("d");
  app.advance(100ms);  // b and c go
  EXPECT_EQ(app.toastTexts(), (Texts{"d"}));
}

// The toast's removal waits on the app's clock alone: it is the one wait the call leaves behind,
// due at the toast's lifetime, and moving the clock there removes the toast though no real time
// has been given (a removal on a real timer would still be waiting).
TEST(AppStateToast, ToastOutlivesItsCallerAndNeedsNoRealTime) {
  AppHarness app;
  AppState& state = app.state();
  app.poll();
  const auto sleepersBefore = app.time().sleepers();
  const auto shownAt = app.time().elapsed();
  state.showToast("x");
  app.poll();
  EXPECT_EQ(app.time().sleepers(), sleepersBefore + 1);
  EXPECT_EQ(app.time().nextDeadline(), shownAt + kToastLifetime);
  app.advance(kToastLifetime - 1ms);
  EXPECT_EQ(app.toastTexts(), Texts{"x"});
  app.advance(1ms);
  EXPECT_TRUE(state.toasts->empty());
  EXPECT_EQ(app.time().sleepers(), sleepersBefore);
  app.advance(10min);
  EXPECT_TRUE(state.toasts->empty());
}

}  // namespace
}  // namespace dz::state
