#pragma once
// For test programs that show a web view: WebEngine's process-wide set-up before the
// QGuiApplication of ui/testing/gui_test_main.h is made, Chromium without a sandbox or GPU (the
// offscreen platform), and a home directory of the program's own, so that a test can check what
// the web view wrote under the user's profile directories. Include it once per test program.
#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/admin/admin_resources.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui::testing {

// The home directory the web tests run under (empty until set up).
inline std::filesystem::path& webTestHome() {
  static std::filesystem::path home;
  return home;
}

inline const bool kWebEngineTestSetUp = [] {
  char pattern[] = "/tmp/dz-web-home-XXXXXX";
  const char* made = mkdtemp(pattern);
  if (made != nullptr) {
    webTestHome() = made;
    const std::string home = made;
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  }
  setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--no-sandbox --disable-gpu", 1);
  initializeAdminWebEngine();
  return true;
}();

}  // namespace dz::ui::testing
