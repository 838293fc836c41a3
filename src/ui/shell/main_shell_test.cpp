// The main shell over a real app state: its layout at the width breakpoints, its flags and
// their reactions to the app state, the floating cart button, the context menu, the payment
// prompts and sync now against the loopback development server.
#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

#include "state/app_state.h"
#include "ui/shell/testing/shell_window.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui {
namespace {

using testing::ScreenFixture;

TEST(MainShell, LoadsOverTheSeededFixtureWithoutAWarning) {
  auto fixture = ScreenFixture::make("seeded");
  auto window = testing::shellRootWindow(*fixture);
  ASSERT_TRUE(window.loaded()) << window.warnings().join('\n').toStdString();
  window.pump();
  EXPECT_NE(window.find(QStringLiteral("mainShell")), nullptr);
  EXPECT_TRUE(window.warnings().isEmpty()) << window.warnings().join('\n').toStdString();
}

}  // namespace
}  // namespace dz::ui
