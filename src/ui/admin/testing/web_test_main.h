#pragma once
// For test programs that show a web view: WebEngine's process-wide set-up before the
// QGuiApplication of ui/testing/gui_test_main.h is made, Chromium without a sandbox or GPU (the
// offscreen platform), and a home directory of the program's own, so that a test can check what the
// web view wrote under the user's profile directories. The home directory is removed as the program
// ends (its tests passed or not), once Chromium's helper processes, which share it, are gone: those
// that would live as long as the program (its zygotes) it ends itself. Include it in every source
// file of a test program that needs it.
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "ui/admin/admin_resources.h"
#include "ui/testing/gui_test_main.h"

namespace dz::ui::testing {

// A home directory made for this process alone, removed when the process ends.
class WebTestHome {
 public:
  WebTestHome() {
    char pattern[] = "/tmp/dz-web-home-XXXXXX";
    if (const char* made = mkdtemp(pattern)) path_ = made;
  }

  // Runs at the program's end, after the tests' application (and with it the web engine) has
  // gone: the engine's helper processes still quitting would write into the directory again.
  ~WebTestHome() {
    if (path_.empty()) return;
    endHelpers();
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  WebTestHome(const WebTestHome&) = delete;
  WebTestHome& operator=(const WebTestHome&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  struct Helper {
    pid_t pid = 0;
    pid_t parent = 0;
  };

  // The processes other than this one that run with this home: the engine's helpers inherit it.
  std::vector<Helper> helpers() const {
    const std::string mark = "HOME=" + path_.string();
    const pid_t self = getpid();
    std::vector<Helper> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
      const std::string name = entry.path().filename().string();
      if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
      const auto pid = static_cast<pid_t>(std::stol(name));
      if (pid == self) continue;
      std::ifstream environ(entry.path() / "environ", std::ios::binary);
      const std::string environment((std::istreambuf_iterator<char>(environ)),
                                    std::istreambuf_iterator<char>());
      bool marked = false;
      // One NUL-terminated entry, the whole of it.
      for (std::size_t at = 0; at < environment.size() && !marked;) {
        const std::size_t end = environment.find('\0', at);
        const std::size_t length = (end == std::string::npos ? environment.size() : end) - at;
        marked = environment.compare(at, length, mark) == 0;
        at = end == std::string::npos ? environment.size() : end + 1;
      }
      if (!marked) continue;
      // The parent is the fourth field of stat, after the name in parentheses.
      std::ifstream stat(entry.path() / "stat");
      const std::string line((std::istreambuf_iterator<char>(stat)),
                             std::istreambuf_iterator<char>());
      const std::size_t nameEnd = line.rfind(')');
      char state = 0;
      int parent = 0;
      if (nameEnd == std::string::npos ||
          std::sscanf(line.c_str() + nameEnd + 1, " %c %d", &state, &parent) != 2) {
        continue;
      }
      found.push_back({pid, static_cast<pid_t>(parent)});
    }
    return found;
  }

  // Ends the helpers: the engine's zygotes, children of this process, live as long as it does
  // unless told to go (after 5 s, made to); the rest quit by themselves once the engine has gone.
  // Waits until none is left, up to a minute (a loaded machine, a sanitizer build).
  void endHelpers() const {
    const pid_t self = getpid();
    const auto start = std::chrono::steady_clock::now();
    std::vector<pid_t> told;
    for (;;) {
      const std::vector<Helper> left = helpers();
      if (left.empty()) return;
      const auto waited = std::chrono::steady_clock::now() - start;
      if (waited > std::chrono::seconds(60)) {
        std::fprintf(stderr, "web test home %s: helper processes still run; removed anyway\n",
                     path_.c_str());
        return;
      }
      for (const Helper& helper : left) {
        if (helper.parent != self) continue;
        if (std::find(told.begin(), told.end(), helper.pid) == told.end()) {
          told.push_back(helper.pid);
          kill(helper.pid, SIGTERM);
        } else if (waited > std::chrono::seconds(5)) {
          kill(helper.pid, SIGKILL);
        }
        waitpid(helper.pid, nullptr, WNOHANG);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  std::filesystem::path path_;
};

inline WebTestHome& webTestHomeDirectory() {
  static WebTestHome home;
  return home;
}

// The home directory the web tests run under (empty when it could not be made).
inline const std::filesystem::path& webTestHome() { return webTestHomeDirectory().path(); }

inline const bool kWebEngineTestSetUp = [] {
  const std::filesystem::path& made = webTestHome();
  if (!made.empty()) {
    const std::string home = made.string();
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
