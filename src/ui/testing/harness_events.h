#pragma once
// For view-model tests over an app harness in a Qt program: a few turns of Qt's event loop and
// the harness's main executor together, and whether a toast was shown. GUI thread only.
#include <QCoreApplication>

#include <string>

#include "state/testing/app_harness.h"

namespace dz::ui::testing {

// Lets Qt's queued signals and the app state's posted work run, three turns each.
inline void settle(state::testing::AppHarness& harness) {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::processEvents();
    harness.poll();
  }
}

// Whether a toast with exactly `text` is among those shown so far.
inline bool toastShown(state::testing::AppHarness& harness, const std::string& text) {
  for (const auto& shown : harness.toastTexts()) {
    if (shown == text) return true;
  }
  return false;
}

}  // namespace dz::ui::testing
