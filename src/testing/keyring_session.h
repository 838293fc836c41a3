#pragma once
// A private D-Bus session bus with an unlocked GNOME Keyring on it, for tests that use the real
// Secret Service. The session runs under `dbus-run-session`; `gnome-keyring-daemon --unlock`
// creates and unlocks a fresh login keyring (password on its standard input) in a temporary
// home, so the user's own keyring is never touched. The session ends, and its daemons with it,
// when the object is destroyed.
//
// Use one per test process, before anything connects to a session bus: start() points
// DBUS_SESSION_BUS_ADDRESS of this process at the private bus.
#include <sys/types.h>

#include <string>

#include "testing/temp_dir.h"

namespace dz::testing {

class KeyringSession {
 public:
  KeyringSession() = default;
  ~KeyringSession();
  KeyringSession(const KeyringSession&) = delete;
  KeyringSession& operator=(const KeyringSession&) = delete;

  // Starts the session. Returns an empty text on success, otherwise why it could not start
  // (a tool missing, the daemon refusing), for the test's skip message.
  std::string start();

 private:
  TempDir home_;
  pid_t pid_ = -1;
  int toChild_ = -1;
};

}  // namespace dz::testing
