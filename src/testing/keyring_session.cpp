#include "testing/keyring_session.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

extern char** environ;

namespace dz::testing {
namespace {

bool onPath(const std::string& tool) {
  const char* path = std::getenv("PATH");
  if (path == nullptr) return false;
  std::string rest = path;
  std::size_t start = 0;
  while (start <= rest.size()) {
    const std::size_t end = rest.find(':', start);
    const std::string dir = rest.substr(start, end == std::string::npos ? std::string::npos
                                                                        : end - start);
    if (!dir.empty() && access((std::filesystem::path(dir) / tool).c_str(), X_OK) == 0) {
      return true;
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Run inside the session: unlock a new login keyring, wait until the daemon owns the Secret
// Service name (it may still be claiming it when --unlock returns, and a call before that would
// start a second daemon through bus activation), tell the parent the bus address, then keep the
// session alive until the parent closes our standard input.
constexpr const char* kScript =
    "printf '%s' dz-test-keyring | gnome-keyring-daemon --unlock --components=secrets "
    ">/dev/null 2>&1 || exit 3; "
    "i=0; until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus "
    "org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null "
    "| grep -q 'boolean true'; do i=$((i+1)); [ $i -ge 100 ] && exit 4; sleep 0.05; done; "
    "echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null";

}  // namespace

std::string KeyringSession::start() {
  for (const char* tool : {"dbus-run-session", "dbus-send", "gnome-keyring-daemon"}) {
    if (!onPath(tool)) return std::string(tool) + " is not installed (scripts/install-deps)";
  }
  const auto home = home_.path();
  std::filesystem::create_directories(home / "runtime");
  std::filesystem::permissions(home / "runtime", std::filesystem::perms::owner_all);

  int in[2];
  int out[2];
  if (pipe(in) != 0) return "pipe failed";
  if (pipe(out) != 0) {
    close(in[0]);
    close(in[1]);
    return "pipe failed";
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  posix_spawn_file_actions_addclose(&actions, out[0]);

  // The child gets this process's environment with its own home, data and runtime places.
  const auto replaced = [](const std::string& entry) {
    for (const char* name : {"HOME=", "XDG_DATA_HOME=", "XDG_RUNTIME_DIR=", "XDG_CONFIG_HOME=",
                             "XDG_CACHE_HOME=", "DBUS_SESSION_BUS_ADDRESS="}) {
      if (entry.rfind(name, 0) == 0) return true;
    }
    return false;
  };
  std::vector<std::string> environment;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replaced(*entry)) environment.emplace_back(*entry);
  }
  environment.push_back("HOME=" + home.string());
  environment.push_back("XDG_DATA_HOME=" + (home / "data").string());
  environment.push_back("XDG_CONFIG_HOME=" + (home / "config").string());
  environment.push_back("XDG_CACHE_HOME=" + (home / "cache").string());
  environment.push_back("XDG_RUNTIME_DIR=" + (home / "runtime").string());
  std::vector<char*> envp;
  for (auto& text : environment) envp.push_back(text.data());
  envp.push_back(nullptr);

  std::string script = kScript;
  char program[] = "dbus-run-session";
  char separator[] = "--";
  char shell[] = "sh";
  char flag[] = "-c";
  char* argv[] = {program, separator, shell, flag, script.data(), nullptr};
  const int spawned = posix_spawnp(&pid_, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  close(out[1]);
  toChild_ = in[1];
  if (spawned != 0) {
    pid_ = -1;
    close(out[0]);
    return "dbus-run-session could not be started";
  }

  std::string address;
  char ch = 0;
  while (read(out[0], &ch, 1) == 1 && ch != '\n') address.push_back(ch);
  close(out[0]);
  if (address.empty()) {
    return "gnome-keyring-daemon --unlock gave no Secret Service under dbus-run-session";
  }
  setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
  return {};
}

KeyringSession::~KeyringSession() {
  if (toChild_ >= 0) close(toChild_);  // ends `cat`, so the session and its daemons end
  if (pid_ > 0) {
    int status = 0;
    waitpid(pid_, &status, 0);
  }
}

}  // namespace dz::testing
